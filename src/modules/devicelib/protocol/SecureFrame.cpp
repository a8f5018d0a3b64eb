#include "devicelib/protocol/SecureFrame.h"

#include <algorithm>

namespace GX_LIB {

namespace {

constexpr size_t kCipherBlock = 16;

size_t CheckBlockSize(const LinkSecurity& security)
{
    return security.hasCheckBlock ? 32 : 0;
}

} // namespace

Bytes BuildSecureFrame(const LinkSecurity& security, ByteSpan payload, int64_t unixSeconds)
{
    const size_t bodySize =
        (payload.size() + CheckBlockSize(security) + kCipherBlock - 1) / kCipherBlock * kCipherBlock;
    Bytes frame(kHeaderSize + bodySize);
    PutNumber(frame, 0, 8, unixSeconds);
    PutNumber(frame, 8, 4, int64_t(bodySize));
    PutNumber(frame, 12, 4, int64_t(payload.size()));
    PutBytes(frame, kHeaderSize, payload);
    security.cipher->Encrypt(security.mode, security.keys, std::span(frame).subspan(kHeaderSize));
    return frame;
}

std::optional<Bytes> OpenSecureFrame(const LinkSecurity& security, ByteSpan frame)
{
    const ByteSpan sealed = FieldView(frame).Slice(kHeaderSize);
    Bytes body(sealed.begin(), sealed.end());
    security.cipher->Decrypt(security.mode, security.keys, body);

    ByteReader in(body);
    const size_t payloadSize = in.Bytes(FieldView(frame).U32(12)).size();
    const ByteSpan check = in.Bytes(CheckBlockSize(security));
    if (!in.Ok() || std::any_of(check.begin(), check.end(), [](uint8_t byte) { return byte != 0; }))
        return std::nullopt;
    body.resize(payloadSize);
    return body;
}

} // namespace GX_LIB
