#include "KXCore/download/Fetch.h"

#include "os/CodePage.h"
#include "os/win/Windows.h"

#include <urlmon.h>

bool KX_FetchToFile(const std::string& source, const std::string& path)
{
    return URLDownloadToFileW(nullptr, os::AnsiToWide(source).c_str(), os::AnsiToWide(path).c_str(), 0, nullptr) ==
           S_OK;
}
