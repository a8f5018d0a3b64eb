#pragma once

#include "plugin/control/ControlBase.h"
#include "plugin/flat/DeviceFunctions.h"

// Carries a device's state reports from the thread that makes them to the control's window.
class CallBackObj {
public:
    explicit CallBackObj(const ControlBase& control) : m_control(control) {}

    void OnConnectState(void* sender, KXEvent state, void* data, intptr_t param);

private:
    const ControlBase& m_control;
};

// The connection whose state the page hears through ConnectState.
class ConnectionMethods : public virtual ControlBase {
public:
    STDMETHODIMP ISetConnection(BSTR url) override;
    STDMETHODIMP ISetConnectionExt(BSTR url, BSTR encryptKey, BSTR decryptKey) override;

protected:
    // Closes the connection, when the window goes.
    void ReleaseConnection();

private:
    CallBackObj m_callback{*this};
    KXDevicePtr m_connection;
};
