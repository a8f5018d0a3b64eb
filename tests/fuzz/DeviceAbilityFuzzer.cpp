// Links: devicelib
#include "devicelib/device/InfoStore.h"
#include "devicelib/protocol/Records.h"
#include "devicelib/protocol/TextAbilities.h"

#include <cstdlib>

using namespace GX_LIB;

// The reply to a query.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DvrPacket reply(ByteSpan(data, size));
    CDvrInfoStore info({.channelCount = 8});
    const InfoUpdates updates = ReadQueriedAbilities(reply.Selector(), reply);
    info.Apply(updates);
    // The reply's own byte sets the size, 0 to 255, so Get also meets buffers that are empty or
    // too small.
    Bytes buffer(reply.U8(9));
    for (const InfoUpdate& update : updates)
        info.Get(update.item, buffer);
    // Whatever abilities a reply claims, it must not make the channel count negative or change the
    // connection's state.
    if (info.ChannelCount() < 0 || info.Number(kItemOnline) != 1 || info.Number(kItemReloginPending) != 0)
        std::abort();

    ParseTextAbilities(AsText(reply.Body()));
    DvrParseRecordList(0, reply.Body());
    DvrParseStateList(reply);
    return 0;
}
