#include "plugin/storage/CustomerLogo.h"

#include "KXMedia/KXPictureSize.h"
#include "kxbase/KXLog.h"
#include "os/CodePage.h"
#include "plugin/com/Module.h"
#include "plugin/storage/BoundedFetch.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/SitePlaces.h"
#include "plugin/storage/SiteRecords.h"
#include "plugin/storage/WriteCheck.h"
#include "plugin/text/FileNames.h"

namespace {

FILE_DISPOSITION_INFO kDeleteOnClose{.DeleteFile = TRUE};

std::wstring FileName(const std::wstring& url)
{
    return std::wstring(L"logo.").append(ExtensionOf(url));
}

std::wstring InstalledPath(const std::wstring& url, const std::wstring& customer)
{
    return WithBackslash(com::ModuleFolder() + customer) + FileName(url);
}

std::wstring SitePath(const SiteFiles& site, const std::wstring& url, const std::wstring& customer)
{
    return KXSiteFolderFor(site.Site(), KXFileKind::Picture) + customer + L"-" + FileName(url);
}

} // namespace

bool KXIsLogoRequest(const std::wstring& url, const std::wstring& customer)
{
    return IsPictureUrl(url) && IsSingleFolderName(customer);
}

std::optional<std::wstring> KXPresentCustomerLogo(const SiteFiles& site, const std::wstring& url,
                                                  const std::wstring& customer)
{
    if (const std::wstring installed = InstalledPath(url, customer); KXFileExists(installed))
        return installed;
    const std::wstring own = SitePath(site, url, customer);
    if (KXFileExists(own) && KXWasWrittenFor(site.Site(), KXResolvePath(own)))
        return own;
    return std::nullopt;
}

std::optional<std::wstring> KXStoreCustomerLogo(const SiteFiles& site, const std::wstring& url,
                                                const std::wstring& customer, std::stop_token stop)
{
    const std::optional<std::string> bytes = KXFetchBounded(url, kLargestPictureFile, kLogoFetchTime, stop);
    if (!bytes)
        return std::nullopt;
    if (!KX_IsPictureAllowed(AsBytes(*bytes))) {
        KX_Log("%s is refused: it is no picture that a view decodes\n", os::WideToUtf8(url).c_str());
        return std::nullopt;
    }
    const std::wstring path = SitePath(site, url, customer);
    const FileHandle file = site.CreateForWriting(path, KXFileKind::Picture);
    if (!file)
        return std::nullopt;
    if (!WriteAll(file, *bytes)) {
        SetFileInformationByHandle(file.get(), FileDispositionInfo, &kDeleteOnClose, sizeof(kDeleteOnClose));
        return std::nullopt;
    }
    return path;
}
