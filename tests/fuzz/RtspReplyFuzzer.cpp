// Links: KXRtsp
#include "RtspHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes = AsText({data, size});
    TransportAnswer::Parse(bytes);
    FirstSequenceOf(bytes, "rtsp://cam/tracks/stream=0");
    // A group's name would be looked up and joined, which is traffic beyond this machine.
    if (bytes.find("destination") == bytes.npos)
        RtspHarness().Receive(bytes);
    return 0;
}
