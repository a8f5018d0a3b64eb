#pragma once

#include "plugin/control/ControlBase.h"

// The process-wide core, and what the control can do.
class CoreMethods : public virtual ControlBase {
public:
    STDMETHODIMP ILogin(BSTR ip, BSTR username, BSTR password, LONG port) override;
    STDMETHODIMP IInvalidateCore(LONG invalidate) override;
    STDMETHODIMP ICoreInvalidate() override;
    STDMETHODIMP IGetVersion(LONG* version) override;
    STDMETHODIMP IQueryNewVerInfo(BSTR key, BSTR* info) override;
};
