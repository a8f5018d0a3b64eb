#include "kxbase/KXHttpSocket.h"
#include "kxbase/KXUrl.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    KX_MaskUrl(text);
    CKXHTTPUrl().Parse(text);

    const CKXUrl url(text);
    if (url.Full().find_first_of("\r\n") != std::string::npos || (!url.IsEmpty() && url.Path()[0] != '/'))
        std::abort();
    return 0;
}
