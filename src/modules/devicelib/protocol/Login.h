// The packets that set a link up: relay handshake, version probe, login, keep-alive and sub-link bind.
#pragma once

#include "devicelib/protocol/Packet.h"

#include <optional>

namespace GX_LIB {

// The internal device types that the library treats apart.
enum DvrDeviceType : int { kDeviceRefused = 13, kDeviceDdns = 14, kDeviceMobile = 18 };

struct DvrDeviceInfo {
    int type = 0;
    int channelCount = 0;
    int countA = 0;
    int countB = 0;
    bool zeroByte28 = false;
    bool inTypeGroup = false;
    bool byte13Flag = false;
    int answerByte11 = 0;
    bool canTalk = false;
    bool canPreview = false;
    std::string typeName;
};

struct DvrCredentials {
    std::string user; // UTF-8
    std::string password;
};

struct DvrLoginRequest {
    std::optional<DvrCredentials> credentials;
    int loginType = 0;
    uint8_t option = 0;
    std::string customId;
};
// The same packet twice, under the two commands by which devices know a login.
DvrRequest DvrBuildLoginRequest(const DvrLoginRequest& login);

// A device that gives this reason for a refusal is not asked again after a reconnection.
inline constexpr int kFinalRefusal = 9;

// Whether a new login after a reconnection is to stop at this refusal, whose login error number is the reason + 1.
// Devices lock an account after a few wrong passwords, so a refusal of the name or the password ends it; a busy device
// is asked again.
bool DvrEndsRelogin(int refusalReason);

struct DvrLoginReply {
    std::optional<int> refusalReason; // when set, nothing else is
    DvrDeviceInfo device;
    uint32_t loginId = 0;
    int nibble = 0;
    int bit = 0;
    int previewByte = 0;
};
DvrLoginReply DvrParseLoginReply(const DvrPacket& answer);

enum class DvrProtocol { V1_0 = 1, V2_0, V2_5 };

struct DvrVersionReply {
    int loginError = 0; // when not 0, the rest means nothing
    DvrProtocol protocol = DvrProtocol::V1_0;
    int secureMode = 0;
    bool hasCheckBlock = false;
};
Bytes BuildVersionProbe();
DvrVersionReply ParseVersionReply(const DvrPacket& answer);

std::string BuildRelayRequest(const std::string& host, uint16_t port, const std::string& connectionId);
bool IsRelayReady(const DvrPacket& answer);

Bytes BuildKeepAlive();

enum class SubLinkKind { Media = 1, Service = 2 };
Bytes BuildBind(uint32_t loginId, SubLinkKind kind, int index);

} // namespace GX_LIB
