#include "KXCore/download/DownloadApi.h"
#include "KXCore/download/Fetch.h"
#include "KXMedia/KXLocalFile.h"
#include "KXMedia/KXLocalUrl.h"
#include "kxbase/KXLog.h"

namespace {

constexpr char kPlayerName[] = "TalmoraPlayer.exe";
// The stream by which Windows knows a file from the Internet, and asks before it runs it.
constexpr char kZoneStream[] = "Zone.Identifier";
constexpr char kFromInternet[] = "[ZoneTransfer]\r\nZoneId=3\r\n";

} // namespace

int KXCore_CopyPlayerToDownloadDir(const char* localUrl, const char* playerSource, const char* deviceUrl)
{
    std::string folder;
    if (!localUrl || !playerSource || !deviceUrl || KX_BuildLocalFolder(deviceUrl, localUrl, folder) != kOk)
        return kFailed;
    // Asked before the folder is made, so that a refused place does not even get that.
    const std::optional<std::string> checked = KX_CheckedWritePath(folder + kPlayerName, KXFileKind::Player);
    if (!checked)
        return kBadArgument;
    const std::string& path = *checked;
    if (!KX_MakeFolders(folder))
        return kFailed;
    KX_Log("download TalmoraPlayer CreateDirectory success");

    if (KX_FileExists(path))
        return kOk;
    // Half a program under the final name would never be fetched again.
    os::File file;
    if (KX_OpenUnfinished(file, path, KXFileKind::Player) != kOk)
        return kFailed;
    const std::string written = KX_WrittenPath(file, path + kUnfinishedSuffix);
    if (!KX_FetchToFile(playerSource, file)) {
        file.Discard();
        return kFailed;
    }
    // Marked through the open file, which the rules have judged, and never by a name that may lead elsewhere. A
    // volume without such marks gets none.
    file.WriteNamedStream(kZoneStream, kFromInternet);
    if (file.Close() && KX_TakeFinalName(written, KXFileKind::Player))
        return kOk;
    os::RemoveFile(written);
    return kFailed;
}
