#include "devicelib/protocol/ControlRequests.h"

#include "devicelib/protocol/QueryRequests.h"

#include <algorithm>

namespace GX_LIB {

const uint8_t kTextScramble = TALMORA_TEXT_SCRAMBLE;

namespace {

Bytes PanTilt(int channel, const ControlValues& values)
{
    constexpr int kSpeed = 0x0A;
    constexpr uint8_t kActions[] = {15, 76, 99};
    const int kind = values.kind;

    DvrPacketHeader header(Command::PanTilt);
    header.U8(9, channel);
    if (kind >= 0 && kind <= 10 && kind != 6)
        header.U8(10, kind).U8(11, kSpeed).U8(12, values.a);
    else if (kind >= 15 && kind <= 18)
        header.U8(10, kind).U8(11, kSpeed);
    else if (kind == 14)
        header.U8(10, kind).U8(11, values.a).U8(16, FieldView(kActions).U8(values.b));
    return header.Build();
}

Bytes PanTiltExtended(int channel, const ControlValues& values)
{
    constexpr int kKindWithWideValues = 51;
    DvrPacketHeader header(Command::PanTilt);
    header.U8(9, channel).U8(10, values.kind);
    if (values.kind == kKindWithWideValues)
        return header.U32(20, values.a).U32(24, values.b).U32(28, values.c).Build();
    return header.U8(11, values.a).U8(12, values.b).U8(16, values.c).Build();
}

DvrRequest TextCommand(const ControlValues& values, uint8_t scramble)
{
    enum Kind { kShortText = 5, kNoText = 7 };
    DvrPacketHeader header(Command::Text);
    header.Selector(2).U8(12, values.kind - kShortText);
    if (values.kind == kNoText)
        return header.Build();
    if (!values.text || values.text->size() > (values.kind == kShortText ? 8u : 1024u))
        return {};

    Bytes body(values.text->size() + 2);
    PutBytes(body, 0, AsBytes(*values.text));
    if (values.kind != kShortText)
        std::replace(body.begin(), body.end(), uint8_t('\n'), uint8_t(0));
    for (uint8_t& byte : body)
        byte ^= scramble;
    return header.Build(body);
}

DvrRequest DeviceControl(const ControlValues& values, uint8_t scramble)
{
    DvrPacketHeader header(Command::DeviceControl);
    switch (values.kind) {
    case 0: {
        const std::string body = values.a == 3 && values.number != 0 ? std::to_string(values.number) + "&&" : "";
        return header.Selector(values.a).U8(12, values.b).U8(16, values.c).Build(AsBytes(body));
    }
    case 1: return DvrPacketHeader(Command::Switch).Selector(values.a).Build();
    case 2: return BuildOutputSwitch(values.a == 0 ? kOutputAlarm : kOutputOther, values.c, values.b != 0);
    case 3: return header.Selector(6).U8(12, values.b).U8(16, values.a).Build();
    case 4:
        return DvrPacketHeader(Command::Selection).U32(8, values.b).U8(12, values.c).U8(16, values.a).U8(28, 1).Build();
    case 5:
    case 6:
    case 7:
    case 8: return TextCommand(values, scramble);
    case 9: {
        Bytes body(4);
        PutNumber(body, 0, body.size(), values.number);
        return header.Selector(10).Build(body);
    }
    case 10: return values.text ? header.Selector(8).U8(16, values.a).Build(AsBytes(*values.text)) : DvrRequest();
    case 11: return header.Selector(9).U8(16, values.a).Build();
    case 12: return BuildOutputSwitch(kOutputSpecial, values.c, values.b != 0);
    case 13: return DvrPacketHeader(Command::OutputMask).U32(8, values.a).Build();
    default: return {};
    }
}

} // namespace

DvrRequest BuildControlRequest(int channel, const ControlValues& values, uint8_t scramble)
{
    switch (values.type) {
    case kControlPanTilt: return PanTilt(channel, values);
    case kControlPanTiltExtended: return PanTiltExtended(channel, values);
    case kControlPower:
        return DvrPacketHeader(Command::DeviceControl)
            .Selector(values.a == 0 || values.a == 1 ? values.a + 1 : 0)
            .Build();
    case kControlDevice: return DeviceControl(values, scramble);
    case kControlPort: return DvrPacketHeader(Command::PortControl).Selector(channel).U8(9, values.kind).Build();
    default: return {};
    }
}

} // namespace GX_LIB
