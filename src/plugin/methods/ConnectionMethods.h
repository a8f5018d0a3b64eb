#pragma once

#include "plugin/control/ControlBase.h"

// The connection whose state the page hears through ConnectState.
class ConnectionMethods : public virtual ControlBase {
public:
    STDMETHODIMP ISetConnection(BSTR url) override;
    STDMETHODIMP ISetConnectionExt(BSTR url, BSTR encryptKey, BSTR decryptKey) override;

protected:
    // Closes the connection, when the window goes.
    void ReleaseConnection();
};
