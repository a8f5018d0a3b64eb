/*
 * Accepts a set of page calls and does nothing for them, so a script that makes them gets no
 * error. Three of the methods fill their result through Answer, with an empty text or 0. The
 * others return S_OK at once and leave an out parameter, where they have one, as the caller set
 * it. No state is kept.
 */
#pragma once

#include "plugin/control/ControlBase.h"

// Methods that pages still call, and that have no effect.
class InertMethods : public virtual ControlBase {
public:
    STDMETHODIMP IPluginShow(LONG) override { return S_OK; }
    STDMETHODIMP ISetSync(LONG, VARIANT_BOOL) override { return S_OK; }
    STDMETHODIMP ISmartSetScale(double) override { return S_OK; }
    STDMETHODIMP IDownloadOpen(BSTR) override { return S_OK; }
    STDMETHODIMP ISetConnectionEx(BSTR) override { return S_OK; }
    // S_OK does not mean that a mail was sent, and the LONG is not written.
    STDMETHODIMP ISendEmail(BSTR, BSTR, BSTR, BSTR, LONG*) override { return S_OK; }
    STDMETHODIMP IGetEmail(BSTR, USHORT, BSTR, BSTR* email) override
    {
        return Answer(email, [] { return L""; });
    }
    STDMETHODIMP ICloudAddMapPortEx(BSTR, LONG, LONG* port) override
    {
        return Answer(port, [] { return 0; });
    }
    STDMETHODIMP IGetSupportP2P(LONG* result) override
    {
        return Answer(result, [] { return 0; });
    }
    STDMETHODIMP IInitCloud() override { return S_OK; }
    STDMETHODIMP ISetupNewVersion() override { return S_OK; }
    STDMETHODIMP IStartOnlineUpgrade() override { return S_OK; }
    STDMETHODIMP IStopOnlineUpgrade() override { return S_OK; }
    // The number is not written here or in IUpgradeGetStatusEx, so a page that polls keeps reading
    // its own starting value.
    STDMETHODIMP IUpgradeGetProgressEx(LONG*) override { return S_OK; }
    STDMETHODIMP IUpgradeGetStatusEx(LONG*) override { return S_OK; }
    STDMETHODIMP IDestoryPortServer(LONG) override { return S_OK; }
    STDMETHODIMP IGetCloudIDStatus(BSTR) override { return S_OK; }
    STDMETHODIMP IGetCloudIDStatusEx(BSTR) override { return S_OK; }
};
