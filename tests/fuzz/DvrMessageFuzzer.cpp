// Links: ZUTANetSDK
#include "ZUTANetSDK/DVRPacket.h"
#include "ZUTANetSDK/DVRProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One packet object takes the bodies of all messages, so what one body leaves behind meets the
    // next.
    IDVRPacket packet;
    ByteReader in(data, size);
    while (const auto message = DVRMessage::Take(in)) {
        const DVRLoginReply login = DVRLoginReply::Parse(*message);
        IDVRCapbility capabilities;
        capabilities.Read(message->body);
        DVRBytes request;
        // Both counts come from the message just read, so the request is built from unchecked
        // numbers.
        DVRChannelRequest(login.analogCount, capabilities.DigitalCount()).Open(message->header[1], 4, request);
        ParseDvrAlarm(*message);
        packet.Feed(message->body);
    }
    return 0;
}
