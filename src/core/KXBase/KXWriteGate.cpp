#include "kxbase/KXWriteGate.h"

#include "kxbase/KXResult.h"

#include <atomic>

namespace {

std::atomic<KXWriteCheck> g_check = nullptr;
std::atomic<KXWriteOpen> g_open = nullptr;
std::atomic<KXFolderMake> g_makeFolders = nullptr;
std::atomic<KXFileNamed> g_named = nullptr;

// Without the control's opener, by the path that the check gives; a file that is there is emptied only once the
// path of what was opened has passed the check as well, since a folder of the path may have been turned into a link
// since the check.
int OpenByName(os::File& file, const std::string& path, KXFileKind kind)
{
    const std::optional<std::string> checked = KX_CheckedWritePath(path, kind);
    if (!checked)
        return kBadArgument;
    const bool made = file.Open(*checked, os::File::Mode::CreateNew);
    if (!made && !file.Open(*checked, os::File::Mode::Update))
        return kFileNotOpened;
    const std::string opened = file.FinalPath();
    if (!opened.empty() && opened != *checked && !KX_MayWrite(opened, kind)) {
        if (made)
            file.Discard();
        file.Close();
        return kBadArgument;
    }
    return file.Size() == 0 || file.Truncate(0) ? kOk : kFileNotOpened;
}

// The rules are told of each name that a finished file takes, so that they count the file under it.
bool Rename(const std::string& from, const std::string& to, KXFileKind kind, bool replaces)
{
    if (!(replaces ? os::RenameFile(from, to) : os::RenameFileAsNew(from, to)))
        return false;
    if (const KXFileNamed named = g_named)
        named(to, kind, replaces);
    return true;
}

} // namespace

void KX_SetWriteRules(const KXWriteRules& rules)
{
    g_check = rules.check;
    g_open = rules.open;
    g_makeFolders = rules.makeFolders;
    g_named = rules.named;
}

void KX_SetWriteCheck(KXWriteCheck check)
{
    KX_SetWriteRules({.check = check});
}

bool KX_MayWrite(const std::string& path, KXFileKind kind)
{
    return KX_CheckedWritePath(path, kind).has_value();
}

std::optional<std::string> KX_CheckedWritePath(const std::string& path, KXFileKind kind)
{
    const KXWriteCheck check = g_check;
    return check ? check(path, kind) : std::optional(path);
}

int KX_OpenForWriting(os::File& file, const std::string& path, KXFileKind kind)
{
    const KXWriteOpen open = g_open;
    return open ? open(file, path, kind) : OpenByName(file, path, kind);
}

bool KX_MakeFolders(const std::string& folder)
{
    const KXFolderMake make = g_makeFolders;
    return make ? make(folder) : os::MakeFolders(folder);
}

int KX_OpenUnfinished(os::File& file, const std::string& path, KXFileKind kind)
{
    return KX_OpenForWriting(file, path + kUnfinishedSuffix, kind);
}

std::string KX_WrittenPath(const os::File& file, const std::string& opened)
{
    const std::string path = file.FinalPath();
    return path.empty() ? opened : path;
}

bool KX_TakeFinalName(const std::string& written, KXFileKind kind)
{
    const std::string_view suffix = kUnfinishedSuffix;
    if (!written.ends_with(suffix))
        return false;
    const std::optional<std::string> checked =
        KX_CheckedWritePath(written.substr(0, written.size() - suffix.size()), kind);
    if (!checked)
        return false;
    if (Rename(written, *checked, kind, false))
        return true;
    // Asked again, as the file that has the name now may have come after the first question.
    return os::FileExists(*checked) && KX_MayWrite(*checked, kind) && Rename(written, *checked, kind, true);
}

bool KX_TakeNewName(const std::string& written, const std::string& path, KXFileKind kind)
{
    const std::optional<std::string> checked = KX_CheckedWritePath(path, kind);
    return checked && Rename(written, *checked, kind, false);
}
