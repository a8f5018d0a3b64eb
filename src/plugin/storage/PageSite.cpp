#include "plugin/storage/PageSite.h"

#include "kxbase/KXMutex.h"
#include "os/win/Windows.h"
#include "plugin/text/SiteOrigin.h"

#include <algorithm>

namespace {

// Below HKEY_LOCAL_MACHINE, which only administrators may change.
constexpr wchar_t kPolicyKey[] = L"SOFTWARE\\Talmora";
constexpr wchar_t kSiteListValue[] = L"AllowedSites";
constexpr DWORD kLongestList = 64 * 1024;
constexpr ULONGLONG kListLifetimeMs = 1000;

} // namespace

PageSite::PageSite(std::wstring origin) : m_origin(std::move(origin)), m_folderName(KXSiteFolderName(m_origin)) {}

PageSite PageSite::LocalProgram()
{
    return PageSite(std::wstring(kLocalProgramOrigin));
}

PageSite PageSite::OfUrl(const std::wstring& url)
{
    const std::optional<std::wstring> origin = KXOriginOf(url);
    return origin ? PageSite(*origin) : LocalProgram();
}

bool PageSite::IsLocalProgram() const
{
    return m_origin == kLocalProgramOrigin;
}

std::optional<std::vector<std::wstring>> KXAllowedSites()
{
    std::wstring text(kLongestList, L'\0');
    DWORD size = DWORD(text.size() * sizeof(wchar_t));
    const LSTATUS read =
        RegGetValueW(HKEY_LOCAL_MACHINE, kPolicyKey, kSiteListValue, RRF_RT_REG_SZ, nullptr, text.data(), &size);
    if (read == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    text.resize(read == ERROR_SUCCESS ? size / sizeof(wchar_t) : 0);
    text.erase(std::find(text.begin(), text.end(), L'\0'), text.end());
    // A list that cannot be read allows no one.
    return KXParseSiteList(text).value_or(std::vector<std::wstring>());
}

bool KXIsSiteAllowed(const PageSite& site)
{
    // Read again now and then: an administrator may change it while a browser runs, and a page calls often.
    static CKXMutex lock;
    static std::optional<std::vector<std::wstring>> allowed;
    static ULONGLONG readAt = 0;
    const CKXGuard guard(lock);
    const ULONGLONG now = GetTickCount64();
    if (readAt == 0 || now - readAt >= kListLifetimeMs) {
        allowed = KXAllowedSites();
        readAt = now;
    }
    return !allowed || std::find(allowed->begin(), allowed->end(), site.Origin()) != allowed->end();
}

long KXInstallSiteList(const std::wstring& list)
{
    if (list.empty()) {
        const LSTATUS removed = RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kPolicyKey, kSiteListValue);
        return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(removed);
    }
    if (!KXParseSiteList(list))
        return E_INVALIDARG;
    const LSTATUS written = RegSetKeyValueW(HKEY_LOCAL_MACHINE, kPolicyKey, kSiteListValue, REG_SZ, list.c_str(),
                                            DWORD((list.size() + 1) * sizeof(wchar_t)));
    return written == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(written);
}
