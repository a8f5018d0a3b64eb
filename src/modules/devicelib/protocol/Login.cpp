#include "devicelib/protocol/Login.h"

#include "devicelib/SdkTypes.h"

namespace GX_LIB {

namespace {

constexpr size_t kGroupSize = 5;
constexpr size_t kIdentifierInHeader = 4 * kGroupSize;

struct DeviceKind {
    uint8_t code;
    int type;
    const char* name;
};

constexpr DeviceKind kDeviceKinds[] = {
    {0, 10, "QZDVR_HB"},  {1, 9, "QZDVR_GB"},     {2, 8, "QZDVR_LB"},      {3, 2, "QZDVR_NONREALTIME"},
    {4, 15, "QZDVR_ATM"}, {5, 23, "QZNVS_NVS_S"}, {6, 24, "QZNVS_NVS_E"},  {7, 16, "QZDVR_NB"},
    {8, 17, "QZDVR_LN"},  {9, 18, "QZDVR_BAV"},   {10, 21, "QZDVR_NVS_B"}, {11, 22, "QZNVS_NVS_H"},
    {50, 19, "QZSDIP"},   {51, 20, "QZIPC"},      {55, 20, "XJ_IPC_400"},  {60, 20, "XJ_IPC_A6"},
};
constexpr int kOtherType = 25;
constexpr uint8_t kCodeNamedInBody = 255;

void ReadDeviceKind(const DvrPacket& answer, DvrDeviceInfo& device)
{
    const uint8_t code = answer.U8(12);
    device.type = kOtherType;
    device.typeName = code == kCodeNamedInBody ? answer.Text(kHeaderSize, answer.U8(4)) : "Unknown device type.";
    for (const DeviceKind& kind : kDeviceKinds) {
        if (kind.code == code) {
            device.type = kind.type;
            device.typeName = kind.name;
        }
    }
}

int DefaultCountA(int type)
{
    if (type == 2 || type == 4 || type == 12)
        return 4;
    return type == 7 || type == 11 ? 16 : 8;
}

DvrPacketHeader LoginHeader(const DvrLoginRequest& login)
{
    constexpr uint8_t kLastPlainOption = 4;
    // Bytes 3, 24, 25, 28, 30 and 31 hold what devices expect there; what they mean is theirs.
    constexpr uint8_t kIndirectSpec = 0x20, kDirectSpec = 0x50;
    constexpr uint8_t kByte24 = 4, kByte25 = 1, kMark = 60;
    constexpr uint8_t kTrailer[] = {0xA1, 0xAA};
    const bool isPlainOption = login.option <= kLastPlainOption;
    const bool isIndirect = login.loginType == kLoginRegistered || login.loginType == kLoginRelay;

    DvrPacketHeader header(Command::Login);
    header.U8(1, isPlainOption ? login.option : 1).U8(2, isPlainOption ? 1 : login.option << 4 | 1);
    header.U8(3, isIndirect ? kIndirectSpec : kDirectSpec).U8(24, kByte24).U8(25, kByte25);
    header.U8(28, login.loginType == kLoginTcpMarked ? kMark : 0).Copy(30, kTrailer);
    return header;
}

} // namespace

DvrRequest DvrBuildLoginRequest(const DvrLoginRequest& login)
{
    DvrPacketHeader header = LoginHeader(login);
    std::string body;
    if (login.credentials) {
        // Only whole groups travel. Devices expect a fourth one to overwrite bytes 24 to 28.
        const std::string groups = login.customId.substr(0, login.customId.size() / kGroupSize * kGroupSize);
        header.Selector(0xFF).Copy(9, AsBytes(groups.substr(0, kIdentifierInHeader)));
        body = login.credentials->user + "&&" + login.credentials->password;
        if (login.customId.size() > kIdentifierInHeader) {
            header.U8(29, int64_t((groups.size() - kIdentifierInHeader) / kGroupSize));
            body += '\0' + groups.substr(kIdentifierInHeader);
        }
    }
    DvrRequest request(header.Build(AsBytes(body)));
    request.packets.push_back(header.U8(0, uint8_t(Command::SecondLogin)).Build(AsBytes(body)));
    return request;
}

DvrLoginReply DvrParseLoginReply(const DvrPacket& answer)
{
    if (answer.U8(8) != 0)
        return {.refusalReason = answer.U8(9)};

    DvrDeviceInfo device{.channelCount = answer.U8(10),
                         .zeroByte28 = answer.U8(28) == 0,
                         .byte13Flag = answer.U8(13) == 1,
                         .answerByte11 = answer.U8(11),
                         .canTalk = true,
                         .canPreview = answer.U8(1) != 0};
    ReadDeviceKind(answer, device);
    device.countA = DefaultCountA(device.type);
    device.countB = device.type == 12 ? 2 : 3;
    device.inTypeGroup = device.type >= 8 && device.type <= 12;
    return {.device = device,
            .loginId = answer.U32(16),
            .nibble = answer.U8(3) >> 4,
            .bit = answer.U8(31) >> 3 & 1,
            .previewByte = answer.U8(1)};
}

Bytes BuildVersionProbe()
{
    return DvrPacketHeader(Command::Version).U8(9, 100).Build();
}

DvrVersionReply ParseVersionReply(const DvrPacket& answer)
{
    constexpr int kLastStatusOfV2 = 50;
    constexpr int kLastSecureMode = 2;
    const int status = answer.U8(9);
    if (answer.GetCommand() == Command::OldVersion)
        return {.protocol = DvrProtocol::V1_0};
    if (answer.GetCommand() == Command::Version && status >= 1 && status <= kLastStatusOfV2)
        return {.protocol = DvrProtocol::V2_0};
    if (status != 0)
        return {.loginError = status};
    if (answer.U8(10) > kLastSecureMode || answer.U8(11) > 1)
        return {.loginError = kLoginUnsupportedSecurity};
    return {.protocol = DvrProtocol::V2_5, .secureMode = answer.U8(10), .hasCheckBlock = answer.U8(11) == 1};
}

// Relays expect the tabs and the odd Accept value.
std::string BuildRelayRequest(const std::string& host, uint16_t port, const std::string& connectionId)
{
    const std::string body = "connectionId=" + connectionId + "&endType=CU";
    std::string text = "POST /ConnectionReady HTTP/1.1\r\n\t\t\t\tAccept: *'/*'\r\n";
    text += "\t\t\t\tContent-Length: " + std::to_string(body.size()) + "\r\n";
    text += "\t\t\t\tContent-Type: application/x-www-form-urlencoded\r\n";
    text += "\t\t\t\tHost: " + host + ":" + std::to_string(port) + "\r\n";
    text += "\t\t\t\tUser-Agent: TKV CLIENT\r\n\r\n";
    return text + "\t\t\t\t" + body;
}

bool IsRelayReady(const DvrPacket& answer)
{
    return answer.Text().find("OK") != std::string::npos;
}

Bytes BuildKeepAlive()
{
    return DvrPacketHeader(Command::KeepAlive).Build();
}

Bytes BuildBind(uint32_t loginId, SubLinkKind kind, int index)
{
    return DvrPacketHeader(Command::Bind).U32(8, loginId).U8(12, int(kind)).U16(13, index + 1).Build();
}

bool DvrEndsRelogin(int refusalReason)
{
    return refusalReason + 1 == kLoginWrongPassword || refusalReason + 1 == kLoginUnknownUser ||
           refusalReason == kFinalRefusal;
}

} // namespace GX_LIB
