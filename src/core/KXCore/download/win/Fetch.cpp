#include "KXCore/download/Fetch.h"

#include "os/CodePage.h"
#include "os/File.h"
#include "os/win/Windows.h"

#include <urlmon.h>

namespace {

// Elsewhere the name of a stream would make a file of its own.
bool HasNamedStreams(const std::wstring& path)
{
    wchar_t volume[MAX_PATH];
    DWORD flags = 0;
    return GetVolumePathNameW(path.c_str(), volume, MAX_PATH) &&
           GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_NAMED_STREAMS);
}

} // namespace

bool KX_FetchToFile(const std::string& source, const std::string& path)
{
    if (URLDownloadToFileW(nullptr, os::AnsiToWide(source).c_str(), os::AnsiToWide(path).c_str(), 0, nullptr) != S_OK)
        return false;
    // With this mark Windows asks before it runs the file.
    if (HasNamedStreams(os::AnsiToWide(path)))
        os::WriteWholeFile(path + ":Zone.Identifier", "[ZoneTransfer]\r\nZoneId=3\r\n");
    return true;
}
