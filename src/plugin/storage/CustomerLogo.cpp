#include "plugin/storage/CustomerLogo.h"

#include "plugin/com/Module.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/WriteCheck.h"
#include "plugin/text/FileNames.h"

#include <urlmon.h>

namespace {

constexpr int kDownloadAttempts = 5;

} // namespace

std::optional<std::wstring> FetchCustomerLogo(const std::wstring& url, const std::wstring& customer)
{
    const std::wstring folder = WithBackslash(com::ModuleFolder() + customer);
    const std::wstring path = (folder + L"logo.").append(ExtensionOf(url));
    if (!IsPictureUrl(url) || !IsSingleFolderName(customer) || !KXIsSafeToWrite(path, KXFileKind::Picture))
        return std::nullopt;

    KXCreateDirectoryPath(folder);
    if (KXFileExists(path))
        return path;
    for (int attempt = 0; attempt < kDownloadAttempts; ++attempt) {
        if (URLDownloadToFileW(nullptr, url.c_str(), path.c_str(), 0, nullptr) == S_OK)
            break;
        // What a failed attempt leaves would pass for the logo from then on.
        DeleteFileW(path.c_str());
    }
    return path;
}
