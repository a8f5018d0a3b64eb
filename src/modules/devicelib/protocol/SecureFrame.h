// The frame in which every packet travels when a device asks for a secure mode.
//     0  sender's time (64-bit seconds)     8  body length     12  payload length
//     32 the body, enciphered: the payload, a check block if the device asked for one, zeros to a multiple of 16
#pragma once

#include "devicelib/protocol/Packet.h"

#include <memory>
#include <optional>

namespace GX_LIB {

struct LinkKeys {
    std::string first;
    std::string second;
};

// The library brings no cipher of its own. Until it is given one, a device that asks for a secure mode is refused.
class ILinkCipher {
public:
    virtual ~ILinkCipher() = default;
    virtual void Encrypt(int mode, const LinkKeys& keys, std::span<uint8_t> body) const = 0;
    virtual void Decrypt(int mode, const LinkKeys& keys, std::span<uint8_t> body) const = 0;
};

struct LinkSecurity {
    int mode = 0; // 0 is plain; any other needs a cipher
    bool hasCheckBlock = false;
    LinkKeys keys;
    std::shared_ptr<const ILinkCipher> cipher;
};

Bytes BuildSecureFrame(const LinkSecurity& security, ByteSpan payload, int64_t unixSeconds);
// The payload of a whole frame; none when its lengths or its check block are wrong.
std::optional<Bytes> OpenSecureFrame(const LinkSecurity& security, ByteSpan frame);

} // namespace GX_LIB
