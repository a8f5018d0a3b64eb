/*
 * Posts requests for the page, keeps texts by site and port, and reads values from the ini file in
 * the module's folder. Failures reach the page as a plain text or as S_FALSE.
 */
#include "plugin/methods/MiscMethods.h"

#include "kxbase/KXHttpSocket.h"
#include "plugin/com/Module.h"

#include <shlobj.h>

namespace {

constexpr int kRequestTimeoutMs = 5000;

std::wstring ReadInstalledSetting(const wchar_t* section, const wchar_t* key)
{
    wchar_t value[MAX_PATH]{};
    // A missing file, section or key gives an empty text, and a value is cut after 259 characters.
    GetPrivateProfileStringW(section, key, L"", value, MAX_PATH, (com::ModuleFolder() + L"TalmoraConfig.ini").c_str());
    return value;
}

} // namespace

STDMETHODIMP MiscMethods::IGetCGI(BSTR url, BSTR content, BSTR* result)
{
    return Answer(result, [&] {
        // Carries the page's content out and the reply back, and the caller waits until the
        // request has ended.
        CKXString body(Ansi(content).Text().c_str());
        // The socket turns secure by itself for an https URL, and then fails before it has sent anything.
        const int status = CKXHTTPSocket().Request("POST", Ansi(url).Text(), &body, kRequestTimeoutMs);
        return std::string(status == CKXHTTPCommand::kStatusOk ? body.View() : "error");
    });
}

STDMETHODIMP MiscMethods::ISetSubChannels(LONG port, BSTR subChannels)
{
    return Guard([&] { return m_subChannelMaps.Set(Site(), port, Wide(subChannels)) ? S_OK : S_FALSE; });
}

STDMETHODIMP MiscMethods::IGetSubChannels(LONG port, BSTR* result)
{
    const HRESULT answered = Answer(result, [&] { return SharedTexts::Get(Site(), port); });
    // The text is looked at only after S_OK; a null one means that there is nothing for this port.
    return answered == S_OK && !*result ? S_FALSE : answered;
}

STDMETHODIMP MiscMethods::IGetPluginVersion(BSTR* version)
{
    return Answer(version, [] { return ReadInstalledSetting(L"Version_Info", L"Version"); });
}

STDMETHODIMP MiscMethods::IGetKH(BSTR* customer)
{
    return Answer(customer, [] { return ReadInstalledSetting(L"Config", L"KH"); });
}

STDMETHODIMP MiscMethods::IStartQueryVer()
{
    return Guard([] {
        // Makes a folder and queries no version. The directory part of "C:\Users\me\AppData\Local"
        // ends at "AppData\", so "Local" is added again.
        if (const std::wstring parent = KXGetDirectoryPart(KXGetShellFolder(CSIDL_LOCAL_APPDATA)); !parent.empty())
            KXCreateDirectoryPath(parent + L"Local\\Talmora\\");
    });
}
