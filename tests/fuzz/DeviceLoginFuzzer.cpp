// Links: devicelib
#include "devicelib/channels/MediaChannel.h"
#include "devicelib/device/Device.h"

#include <cstdlib>

using namespace GX_LIB;

// A login answer, and the first media request that is built from what it said.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DvrPacket answer(ByteSpan(data, size));
    ParseVersionReply(answer);
    IsRelayReady(answer);
    const auto device = DvrCreateDevice(std::make_unique<CTcpSocket>(), DvrParseLoginReply(answer).device, {});
    device->Info().Apply(ReadLoginAbilities(answer));
    if (device->Info().ChannelCount() < 0 || !device->IsOnline())
        std::abort();
    const int channel = device->Info().LiveChannelCount() / 2;
    BuildMediaRequest(DescribeMedia(*device, channel), channel, 0, true);
    return 0;
}
