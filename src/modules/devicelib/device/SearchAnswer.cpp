#include "devicelib/device/SearchAnswer.h"

#include <cstdio>
#include <mutex>

namespace GX_LIB {

void CSearchAnswer::Take(std::span<const DvrRecordFileInfo> files)
{
    {
        std::lock_guard lock(m_lock);
        if (m_isAbandoned) {
            std::printf("record search: dropped a late answer of %d records, channel %d\n", int(files.size()),
                        files.empty() ? -1 : files.front().channel);
            return;
        }
        m_files.insert(m_files.end(), files.begin(), files.end());
    }
    m_arrived.Set();
}

bool CSearchAnswer::Wait(int waitMs)
{
    if (!m_arrived.Wait(waitMs))
        return false;
    while (m_arrived.Wait(kQuietMs)) {
    }
    return true;
}

void CSearchAnswer::Abandon()
{
    std::lock_guard lock(m_lock);
    m_isAbandoned = true;
}

std::vector<DvrRecordFileInfo> CSearchAnswer::Files() const
{
    std::lock_guard lock(m_lock);
    return m_files;
}

} // namespace GX_LIB
