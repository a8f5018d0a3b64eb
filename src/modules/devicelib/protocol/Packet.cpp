#include "devicelib/protocol/Packet.h"

#include <algorithm>

namespace GX_LIB {

uint16_t FieldView::U16(size_t offset) const
{
    return ByteReader(Slice(offset)).U16();
}

uint32_t FieldView::U32(size_t offset) const
{
    return ByteReader(Slice(offset)).U32();
}

ByteSpan FieldView::Slice(size_t offset, size_t maxSize) const
{
    if (offset >= m_bytes.size())
        return {};
    return m_bytes.subspan(offset, std::min(maxSize, m_bytes.size() - offset));
}

std::string FieldView::Text(size_t offset, size_t maxSize) const
{
    const ByteSpan field = Slice(offset, maxSize);
    return {field.begin(), std::find(field.begin(), field.end(), 0)};
}

void PutNumber(std::span<uint8_t> target, size_t offset, size_t width, int64_t value)
{
    for (size_t i = 0; i < width && offset + i < target.size(); ++i)
        target[offset + i] = uint8_t(uint64_t(value) >> (8 * i));
}

void PutBytes(std::span<uint8_t> target, size_t offset, ByteSpan bytes)
{
    if (offset < target.size())
        std::copy_n(bytes.begin(), std::min(bytes.size(), target.size() - offset), target.begin() + offset);
}

DvrPacketHeader& DvrPacketHeader::Put(size_t offset, size_t width, int64_t value)
{
    PutNumber(m_bytes, offset, width, value);
    return *this;
}

DvrPacketHeader& DvrPacketHeader::Copy(size_t offset, ByteSpan bytes)
{
    PutBytes(m_bytes, offset, bytes);
    return *this;
}

Bytes DvrPacketHeader::Build(ByteSpan body) const
{
    Bytes packet(kHeaderSize + body.size());
    PutBytes(packet, 0, m_bytes);
    PutNumber(packet, 4, 4, int64_t(body.size()));
    PutBytes(packet, kHeaderSize, body);
    return packet;
}

} // namespace GX_LIB
