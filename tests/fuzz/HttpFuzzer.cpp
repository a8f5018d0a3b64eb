/*
 * Reads the input as a request, then as a response arriving in two parts, and last parses the
 * challenge that the response left.
 */
#include "kxbase/KXHttp.h"
#include "kxbase/KXString.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CKXString body;
    CKXHTTPCommand().RecvRequest(bytes, &body);

    CKXHTTPCommand response;
    size_t consumed = 0;
    for (size_t arrived : {size / 2, size}) {
        // Bytes not taken from the first half are offered again together with the second.
        const int taken = response.RecvResponse(bytes.substr(consumed, arrived - consumed), &body);
        if (taken < 0)
            break;
        if ((consumed += taken) > arrived)
            std::abort();
    }
    CKXHTTPAuthen().Parse(response.challenge);
    return 0;
}
