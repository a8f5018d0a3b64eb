#include "KXCore/download/Fetch.h"

#include "os/CodePage.h"
#include "os/File.h"
#include "os/win/Windows.h"

#include <urlmon.h>

bool KX_FetchToFile(const std::string& source, const std::string& path)
{
    if (URLDownloadToFileW(nullptr, os::AnsiToWide(source).c_str(), os::AnsiToWide(path).c_str(), 0, nullptr) != S_OK)
        return false;
    // With this mark Windows asks before it runs the file. Not every file system can hold one.
    os::WriteWholeFile(path + ":Zone.Identifier", "[ZoneTransfer]\r\nZoneId=3\r\n");
    return true;
}
