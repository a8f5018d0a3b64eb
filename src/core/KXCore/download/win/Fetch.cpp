#include "KXCore/download/Fetch.h"

#include "os/CodePage.h"
#include "os/win/Windows.h"

#include <urlmon.h>
#include <vector>

namespace {

constexpr ULONG kBlockSize = 65536;

} // namespace

// Read as a stream, so that the bytes go into the file that was opened and checked, and never to a file by name.
bool KX_FetchToFile(const std::string& source, os::File& file)
{
    IStream* stream = nullptr;
    if (URLOpenBlockingStreamW(nullptr, os::AnsiToWide(source).c_str(), &stream, 0, nullptr) != S_OK || !stream)
        return false;
    std::vector<uint8_t> block(kBlockSize);
    bool isWhole = false;
    for (;;) {
        ULONG count = 0;
        const HRESULT read = stream->Read(block.data(), kBlockSize, &count);
        if (FAILED(read) || (count != 0 && !file.Write(std::span(block.data(), count))))
            break;
        if (read == S_FALSE || count == 0) {
            isWhole = true;
            break;
        }
    }
    stream->Release();
    return isWhole;
}
