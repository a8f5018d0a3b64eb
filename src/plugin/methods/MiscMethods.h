#pragma once

#include "plugin/control/ControlBase.h"
#include "plugin/storage/SharedTexts.h"

// Requests, texts shared between pages, and versions.
class MiscMethods : public virtual ControlBase {
public:
    STDMETHODIMP IGetCGI(BSTR url, BSTR content, BSTR* result) override;
    STDMETHODIMP ISetSubChannels(LONG port, BSTR subChannels) override;
    STDMETHODIMP IGetSubChannels(LONG port, BSTR* result) override;
    STDMETHODIMP IGetPluginVersion(BSTR* version) override;
    STDMETHODIMP IGetKH(BSTR* customer) override;
    STDMETHODIMP IStartQueryVer() override;

protected:
    // Lets go of the shared texts, when the window goes.
    void ReleaseSubChannels() { m_subChannelMaps.Clear(); }

private:
    SharedTexts m_subChannelMaps;
};
