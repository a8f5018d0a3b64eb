// Links: KXRtsp
#include "RtspHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RtspHarness().Describe(AsText({data, size}));
    return 0;
}
