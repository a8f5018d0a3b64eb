#include "kxbase/ByteWriter.h"

#include <algorithm>
#include <utility>

std::vector<uint8_t> ByteWriter::Take()
{
    m_position = m_size = 0;
    return std::exchange(m_own, {});
}

ByteWriter& ByteWriter::Bytes(ByteSpan bytes)
{
    const std::span<uint8_t> place = Claim(bytes.size());
    std::copy_n(bytes.begin(), place.size(), place.begin());
    return *this;
}

ByteWriter& ByteWriter::Text(std::string_view text, size_t width)
{
    text = text.substr(0, width);
    return Text(text).Zeros(width - text.size());
}

ByteWriter& ByteWriter::Zeros(size_t count)
{
    const std::span<uint8_t> place = Claim(count);
    std::fill(place.begin(), place.end(), uint8_t(0));
    return *this;
}

ByteWriter& ByteWriter::Seek(size_t position)
{
    m_position = 0;
    Claim(position);
    return *this;
}

std::span<uint8_t> ByteWriter::Claim(size_t count)
{
    const size_t limit = m_fixed ? m_target.size() : m_own.max_size();
    m_ok = m_ok && count <= limit - m_position;
    if (!m_ok)
        return {};
    m_position += count;
    m_size = std::max(m_size, m_position);
    if (!m_fixed)
        m_own.resize(m_size);
    return (m_fixed ? m_target : std::span(m_own)).subspan(m_position - count, count);
}

ByteWriter& ByteWriter::Little(uint64_t value, size_t count)
{
    for (uint8_t& byte : Claim(count)) {
        byte = uint8_t(value);
        value >>= 8;
    }
    return *this;
}

ByteWriter& ByteWriter::Big(uint64_t value, size_t count)
{
    for (uint8_t& byte : Claim(count))
        byte = uint8_t(value >> 8 * --count);
    return *this;
}
