// Links: KXMedia
#include "KXMedia/KXPictureSize.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteSpan bytes(data, size);
    const auto picture = KX_ReadPictureSize(bytes);
    // A picture may be allowed only if its size can be read and its width is within the limit.
    if (KX_IsPictureAllowed(bytes) && (!picture || picture->width > kLargestPictureSide))
        std::abort();
    return 0;
}
