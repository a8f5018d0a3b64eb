#include "plugin/methods/CoreMethods.h"

#include "kxbase/KXText.h"
#include "plugin/control/PluginCore.h"

STDMETHODIMP CoreMethods::ILogin(BSTR ip, BSTR username, BSTR, LONG)
{
    return Guard([&] { CKXPluginCore::Instance().Login(Ansi(ip).Text(), Ansi(username).Text()); });
}

STDMETHODIMP CoreMethods::IInvalidateCore(LONG invalidate)
{
    return Guard([&] { CKXPluginCore::Instance().SetInvalidateCore(Site(), invalidate > 0); });
}

STDMETHODIMP CoreMethods::ICoreInvalidate()
{
    return Guard([&] { CKXPluginCore::Instance().RequestStop(Site()); });
}

STDMETHODIMP CoreMethods::IGetVersion(LONG* version)
{
    return com::Give(version, 1);
}

STDMETHODIMP CoreMethods::IQueryNewVerInfo(BSTR key, BSTR* info)
{
    return Answer(info, [&] {
        const int feature = KX_LeadingNumber(Ansi(key).Text()).value_or(0);
        return KXHasFeature(feature) ? std::optional(L"1") : std::nullopt;
    });
}
