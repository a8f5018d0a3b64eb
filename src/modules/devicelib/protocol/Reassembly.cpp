#include "devicelib/protocol/Reassembly.h"

#include <cstdio>

namespace GX_LIB {

namespace {

// In 64 bits, as a peer's length may be anything.
uint64_t AnnouncedSize(ByteSpan header, bool isSecure)
{
    return uint64_t(FieldView(header).U32(isSecure ? 8 : 4)) + kHeaderSize;
}

bool Unwrap(ByteSpan unit, const LinkSecurity& security, const PacketHandler& deliver)
{
    if (security.mode == 0) {
        deliver(DvrPacket(unit));
        return true;
    }
    const std::optional<Bytes> payload = OpenSecureFrame(security, unit);
    if (payload)
        deliver(DvrPacket(*payload));
    return payload.has_value();
}

} // namespace

void StreamReassembler::Feed(ByteSpan chunk, const LinkSecurity& security, const PacketHandler& deliver)
{
    const bool isSecure = security.mode != 0;
    if (!m_buffer.empty() && !chunk.empty() && m_buffer.size() + chunk.size() < kHeaderSize)
        std::printf("Line(%d): this = %p, m_nWritePos = %d, len = %d\n", isSecure ? 309 : 152, static_cast<void*>(this),
                    int(m_buffer.size()), int(chunk.size()));

    while (!chunk.empty()) {
        const bool startsInChunk = m_buffer.empty() && chunk.size() >= kHeaderSize;
        if (!startsInChunk && !FillTo(kHeaderSize, chunk))
            return;
        const uint64_t announced = AnnouncedSize(startsInChunk ? chunk : m_buffer, isSecure);
        if (announced > kMaxPacketSize)
            return Reset();

        const auto size = size_t(announced);
        ByteSpan unit;
        if (startsInChunk && chunk.size() >= size) {
            unit = chunk.first(size);
            chunk = chunk.subspan(size);
        } else if (FillTo(size, chunk)) {
            unit = m_buffer;
        } else {
            return;
        }
        const bool isSound = Unwrap(unit, security, deliver);
        Reset();
        if (!isSound)
            return;
    }
}

bool StreamReassembler::FillTo(size_t size, ByteSpan& chunk)
{
    const size_t count = m_buffer.size() < size ? std::min(size - m_buffer.size(), chunk.size()) : 0;
    m_buffer.insert(m_buffer.end(), chunk.begin(), chunk.begin() + count);
    chunk = chunk.subspan(count);
    return m_buffer.size() >= size;
}

void DatagramReassembler::Feed(ByteSpan datagram, const PacketHandler& deliver)
{
    constexpr size_t kDatagramHead = 8;
    constexpr size_t kLongestPacket = 51199;

    // As whole packets leave at once, the ring never holds more than one packet and one datagram.
    const ByteSpan share = FieldView(datagram).Slice(kDatagramHead);
    m_ring.insert(m_ring.end(), share.begin(), share.end());

    ByteSpan unread = m_ring;
    while (unread.size() >= kHeaderSize) {
        const uint64_t size = AnnouncedSize(unread, false);
        if (size > kLongestPacket)
            return m_ring.clear();
        if (size > unread.size())
            break;
        deliver(DvrPacket(unread.first(size_t(size))));
        unread = unread.subspan(size_t(size));
    }
    m_ring.erase(m_ring.begin(), m_ring.end() - ptrdiff_t(unread.size()));
}

} // namespace GX_LIB
