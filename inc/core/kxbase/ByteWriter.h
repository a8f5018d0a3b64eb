#pragma once

#include "kxbase/ByteReader.h"

#include <vector>

// Writes bytes that leave the process; little-endian unless the name ends in BE. Calls chain.
// It fills a growing buffer of its own, or the caller's fixed one. There, a write that does not fit is left out and
// makes Ok false for good.
class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::span<uint8_t> target) : m_target(target), m_fixed(true) {}

    bool Ok() const { return m_ok; }
    size_t Position() const { return m_position; }
    // All bytes up to the furthest one written.
    ByteSpan View() const { return m_fixed ? ByteSpan(m_target.first(m_size)) : ByteSpan(m_own); }
    size_t Size() const { return m_size; }
    // Hands out the growing buffer and starts anew.
    std::vector<uint8_t> Take();

    ByteWriter& U8(uint8_t value) { return Little(value, 1); }
    ByteWriter& U16(uint16_t value) { return Little(value, 2); }
    ByteWriter& U24(uint32_t value) { return Little(value, 3); }
    ByteWriter& U32(uint32_t value) { return Little(value, 4); }
    ByteWriter& U64(uint64_t value) { return Little(value, 8); }
    ByteWriter& I16(int16_t value) { return U16(uint16_t(value)); }
    ByteWriter& I32(int32_t value) { return U32(uint32_t(value)); }
    ByteWriter& I64(int64_t value) { return U64(uint64_t(value)); }

    ByteWriter& U16BE(uint16_t value) { return Big(value, 2); }
    ByteWriter& U24BE(uint32_t value) { return Big(value, 3); }
    ByteWriter& U32BE(uint32_t value) { return Big(value, 4); }

    ByteWriter& Bytes(ByteSpan bytes);
    // Without terminator.
    ByteWriter& Text(std::string_view text) { return Bytes(AsBytes(text)); }
    // A field of fixed width: the text is cut to it or filled up with zeros.
    ByteWriter& Text(std::string_view text, size_t width);
    ByteWriter& Zeros(size_t count);
    // Later writes overwrite from there. A growing buffer is filled up to the position with zeros.
    ByteWriter& Seek(size_t position);

private:
    std::span<uint8_t> Claim(size_t count);
    ByteWriter& Little(uint64_t value, size_t count);
    ByteWriter& Big(uint64_t value, size_t count);

    std::vector<uint8_t> m_own;
    std::span<uint8_t> m_target;
    size_t m_position = 0;
    size_t m_size = 0;
    bool m_fixed = false;
    bool m_ok = true;
};
