#include "plugin/com/PageUrl.h"

#include <exdisp.h>
#include <shlguid.h>

namespace com {
namespace {

struct ComText {
    wchar_t* text = nullptr;
    ~ComText() { CoTaskMemFree(text); }
};

struct BasicText {
    BSTR text = nullptr;
    ~BasicText() { SysFreeString(text); }
};

} // namespace

std::optional<std::wstring> UrlFromServices(IUnknown* site)
{
    const auto services = Query<IServiceProvider>(site);
    KXPtr<IWebBrowser2> browser;
    if (services)
        services->QueryService(SID_SWebBrowserApp, IID_IWebBrowser2, Out(browser));
    if (!browser)
        return std::nullopt;
    BasicText url;
    if (FAILED(browser->get_LocationURL(&url.text)) || !url.text || !*url.text)
        return std::nullopt;
    return std::wstring(url.text);
}

std::optional<std::wstring> UrlFromMoniker(IOleClientSite* site)
{
    KXPtr<IMoniker> moniker;
    if (site)
        site->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_CONTAINER, Out(moniker));
    if (!moniker)
        return std::nullopt;
    KXPtr<IBindCtx> context;
    CreateBindCtx(0, Out(context));
    ComText name;
    if (!context || FAILED(moniker->GetDisplayName(context.Get(), nullptr, &name.text)) || !name.text || !*name.text)
        return std::nullopt;
    return std::wstring(name.text);
}

} // namespace com
