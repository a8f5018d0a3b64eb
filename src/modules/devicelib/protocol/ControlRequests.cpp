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

// The kinds of device control (control type kControlDevice), by the request that each sends.
enum DeviceControlKind : int {
    kCommandOfItsOwn = 0, // 0x60 with the caller's selector
    kSwitch = 1,
    kOutput = 2,
    kCommandWithTwo = 3,
    kSelection = 4,
    kFirstText = 5,
    kLastText = 8,
    kCommandWithNumber = 9,
    kCommandWithText = 10,
    kCommandWithOne = 11,
    kSpecialOutput = 12,
    kOutputMask = 13,
};

// The selectors of the 0x60 commands that the kinds choose; what they do is the devices' business.
enum DeviceCommandSelector : int {
    kSelectorWithCount = 3, // its count travels as "%d&&"
    kSelectorOfTwo = 6,
    kSelectorOfText = 8,
    kSelectorOfOne = 9,
    kSelectorOfNumber = 10,
};

DvrRequest DeviceControl(const ControlValues& values, uint8_t scramble)
{
    constexpr size_t kNumberSize = 4;
    DvrPacketHeader header(Command::DeviceControl);
    switch (values.kind) {
    case kCommandOfItsOwn: {
        const bool hasCount = values.a == kSelectorWithCount && values.number != 0;
        const std::string body = hasCount ? std::to_string(values.number) + "&&" : "";
        return header.Selector(values.a).U8(12, values.b).U8(16, values.c).Build(AsBytes(body));
    }
    case kSwitch: return DvrPacketHeader(Command::Switch).Selector(values.a).Build();
    case kOutput: return BuildOutputSwitch(values.a == 0 ? kOutputAlarm : kOutputOther, values.c, values.b != 0);
    case kCommandWithTwo: return header.Selector(kSelectorOfTwo).U8(12, values.b).U8(16, values.a).Build();
    case kSelection:
        return DvrPacketHeader(Command::Selection).U32(8, values.b).U8(12, values.c).U8(16, values.a).U8(28, 1).Build();
    case kCommandWithNumber: {
        Bytes body(kNumberSize);
        PutNumber(body, 0, body.size(), values.number);
        return header.Selector(kSelectorOfNumber).Build(body);
    }
    case kCommandWithText:
        return values.text ? header.Selector(kSelectorOfText).U8(16, values.a).Build(AsBytes(*values.text))
                           : DvrRequest();
    case kCommandWithOne: return header.Selector(kSelectorOfOne).U8(16, values.a).Build();
    case kSpecialOutput: return BuildOutputSwitch(kOutputSpecial, values.c, values.b != 0);
    case kOutputMask: return DvrPacketHeader(Command::OutputMask).U32(8, values.a).Build();
    default:
        return values.kind >= kFirstText && values.kind <= kLastText ? TextCommand(values, scramble) : DvrRequest();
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
