#pragma once

#include <cstdint>
#include <span>
#include <string_view>

using ByteSpan = std::span<const uint8_t>;

inline ByteSpan AsBytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteSpan bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Reads foreign bytes; little-endian unless the name ends in BE. A read beyond the end gives zero or nothing and
// makes Ok false for good, so a parser reads all its fields and then asks once.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(ByteSpan bytes) : m_bytes(bytes) {}
    ByteReader(const void* data, size_t size) : m_bytes(static_cast<const uint8_t*>(data), size) {}

    bool Ok() const { return m_ok; }
    size_t Size() const { return m_bytes.size(); }
    size_t Position() const { return m_position; }
    size_t Remaining() const { return m_bytes.size() - m_position; }
    bool AtEnd() const { return Remaining() == 0; }

    uint8_t U8() { return uint8_t(Little(1)); }
    uint16_t U16() { return uint16_t(Little(2)); }
    uint32_t U24() { return uint32_t(Little(3)); }
    uint32_t U32() { return uint32_t(Little(4)); }
    uint64_t U64() { return Little(8); }
    int16_t I16() { return int16_t(U16()); }
    int32_t I32() { return int32_t(U32()); }
    int64_t I64() { return int64_t(U64()); }

    uint16_t U16BE() { return uint16_t(Big(2)); }
    uint32_t U24BE() { return uint32_t(Big(3)); }
    uint32_t U32BE() { return uint32_t(Big(4)); }

    ByteSpan Bytes(size_t count)
    {
        if (!m_ok || count > Remaining()) {
            Fail();
            return {};
        }
        m_position += count;
        return m_bytes.subspan(m_position - count, count);
    }

    ByteSpan Rest() { return Bytes(Remaining()); }

    // A field of fixed width; the text ends at its first zero, if it has one.
    std::string_view Text(size_t width)
    {
        const std::string_view field = AsText(Bytes(width));
        return field.substr(0, field.find('\0'));
    }

    // A reader of the next bytes, which has failed if they are missing.
    ByteReader Sub(size_t count)
    {
        ByteReader part(Bytes(count));
        part.m_ok = m_ok;
        return part;
    }

    ByteReader& Skip(size_t count)
    {
        Bytes(count);
        return *this;
    }

    ByteReader& Seek(size_t position)
    {
        m_position = 0;
        return Skip(position);
    }

    void Fail()
    {
        m_ok = false;
        m_position = m_bytes.size();
    }

private:
    uint64_t Little(size_t count)
    {
        const ByteSpan bytes = Bytes(count);
        uint64_t value = 0;
        for (size_t i = bytes.size(); i > 0; --i)
            value = value << 8 | bytes[i - 1];
        return value;
    }

    uint64_t Big(size_t count)
    {
        uint64_t value = 0;
        for (uint8_t byte : Bytes(count))
            value = value << 8 | byte;
        return value;
    }

    ByteSpan m_bytes;
    size_t m_position = 0;
    bool m_ok = true;
};
