/*
 * Reads a file through one cached block, so that many small looks at nearby offsets cost few disk
 * reads. All reads are limited to m_size, the length seen at Open, until TakeGrowth accepts a
 * longer one.
 */
#include "KXRecord/reader/FileWindow.h"

#include <algorithm>

bool CFileWindow::Open(const std::string& path)
{
    Close();
    if (!m_file.Open(path, os::File::Mode::Read))
        return false;
    m_size = m_file.Size();
    return true;
}

void CFileWindow::Close()
{
    m_file.Close();
    m_size = 0;
    // Assigning a new vector gives the memory back, which clear() would not.
    m_block = std::vector<uint8_t>();
}

bool CFileWindow::TakeGrowth()
{
    constexpr uint64_t kLeastGrowth = 17;
    const uint64_t size = m_file.IsOpen() ? m_file.Size() : 0;
    // With 1000 bytes known, 1016 is not yet growth but 1017 is.
    if (size < m_size + kLeastGrowth)
        return false;
    m_size = size;
    return true;
}

bool CFileWindow::Holds(uint64_t offset, uint64_t count) const
{
    return offset >= m_blockOffset && offset + count <= m_blockOffset + m_block.size();
}

// The span may be longer than count, or shorter at the file's end, and lasts only until the next
// Peek or Close.
ByteSpan CFileWindow::Peek(uint64_t offset, size_t count)
{
    if (m_cancelled || offset >= m_size)
        return {};
    const uint64_t left = m_size - offset;
    if (!Holds(offset, std::min<uint64_t>(count, left))) {
        m_blockOffset = offset;
        m_block.resize(size_t(std::min<uint64_t>(std::max(count, m_blockSize), left)));
        // Shrinks the block to what was really read, so a failed read leaves it empty.
        m_block.resize(m_file.Seek(offset) ? m_file.Read(m_block) : 0);
    }
    return ByteSpan(m_block).subspan(size_t(offset - m_blockOffset));
}

// Leaves the first packetOffset bytes for the caller to fill and gives null unless all count bytes
// were read.
KXPtr<CPacket> CFileWindow::ReadPacket(uint64_t offset, uint64_t count, uint32_t packetOffset)
{
    constexpr size_t kZerosAfter = 32;
    if (offset + count > m_size || count > INT32_MAX)
        return nullptr;
    KXPtr<CPacket> packet = CPacket::Alloc(packetOffset + size_t(count) + kZerosAfter);
    if (!packet)
        return nullptr;
    const std::span target(packet->GetData() + packetOffset, size_t(count));
    std::fill_n(target.data() + count, kZerosAfter, uint8_t(0));
    if (Holds(offset, count))
        std::copy_n(m_block.data() + (offset - m_blockOffset), count, target.data());
    else if (!m_file.Seek(offset) || m_file.Read(target) != count)
        return nullptr;
    return packet;
}
