#include "KXCore/download/Fetch.h"

#include "kxbase/ByteReader.h"

bool KX_FetchToFile(const std::string& source, os::File& file)
{
    const std::optional<std::string> content = os::ReadWholeFile(source);
    return content && file.Write(AsBytes(*content));
}
