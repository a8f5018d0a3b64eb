#include "plugin/storage/DeviceFileScope.h"

#include "kxbase/KXWriteGate.h"
#include "os/CodePage.h"
#include "plugin/storage/SiteRecords.h"
#include "plugin/storage/WriteCheck.h"
#include "plugin/text/FileNames.h"
#include "plugin/text/WritePaths.h"

namespace {

thread_local const DeviceFileScope* t_current = nullptr;

} // namespace

DeviceFileScope::DeviceFileScope(const SiteFiles& files, std::wstring target)
    : m_files(files), m_target(std::move(target)), m_outer(std::exchange(t_current, this))
{
}

DeviceFileScope::~DeviceFileScope()
{
    t_current = m_outer;
}

const DeviceFileScope* DeviceFileScope::Current()
{
    return t_current;
}

bool DeviceFileScope::Allows(const std::wstring& resolved, bool exists) const
{
    const std::wstring path = LowerCase(resolved);
    const std::wstring target = LowerCase(m_target);
    const bool isTarget = path == target;
    if (!isTarget && path != target + LowerCase(os::AnsiToWide(kUnfinishedSuffix)))
        return false;
    return !exists || (isTarget && m_files.IsSavedFile(resolved)) || KXWasWrittenFor(Site(), resolved);
}

std::optional<std::wstring> KXDeviceFileTarget(const SiteFiles& files, const std::wstring& path, KXFileKind kind)
{
    const std::optional<std::wstring> plain = KXPlainPath(path);
    if (!plain || !KXIsSafeToWrite(*plain, kind))
        return std::nullopt;
    const std::wstring resolved = KXResolvePath(*plain);
    if (files.IsSavedFile(resolved))
        return resolved;
    const PageSite& site = files.Site();
    const std::wstring own = KXSiteFolderFor(site, kind);
    const bool exists = GetFileAttributesW(resolved.c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool isOwn = KXIsLocalPath(*plain) && IsInsideFolder(*plain, own) &&
                       IsInsideFolder(resolved, KXResolvePath(own)) && (!exists || KXWasWrittenFor(site, resolved));
    return isOwn && KXCreateSiteFolder(site, own) ? std::optional(resolved) : std::nullopt;
}
