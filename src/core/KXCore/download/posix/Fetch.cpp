#include "KXCore/download/Fetch.h"

#include "os/File.h"

bool KX_FetchToFile(const std::string& source, const std::string& path)
{
    const std::optional<std::string> content = os::ReadWholeFile(source);
    return content && os::WriteWholeFile(path, *content);
}
