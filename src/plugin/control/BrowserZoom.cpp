#include "plugin/control/BrowserZoom.h"

#include "plugin/com/Variant.h"

#include <exdisp.h>
#include <shlguid.h>

namespace {

constexpr int kNormalZoom = 100;

template <class Interface>
KXPtr<Interface> Service(const KXPtr<IServiceProvider>& provider, REFGUID service)
{
    KXPtr<Interface> result;
    if (provider)
        provider->QueryService(service, __uuidof(Interface), com::Out(result));
    return result;
}

} // namespace

std::optional<int> SetBrowserZoom(IOleClientSite* site, int percent)
{
    const auto topLevel = Service<IServiceProvider>(com::Query<IServiceProvider>(site), SID_STopLevelBrowser);
    const auto browser = Service<IWebBrowser2>(topLevel, __uuidof(IWebBrowserApp));
    if (!browser)
        return std::nullopt;

    com::Variant before;
    com::Variant wanted(percent);
    browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, nullptr, &before);
    browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, &wanted, nullptr);
    return before.ToInt() > 0 ? before.ToInt() : kNormalZoom;
}
