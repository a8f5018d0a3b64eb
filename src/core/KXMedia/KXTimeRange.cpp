#include "KXMedia/KXTimeRange.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXResult.h"
#include "kxbase/KXString.h"

#include <algorithm>

bool CKXTimeRange::Overlaps(const CKXTimeRange& other) const
{
    const int64_t offset = CKXTime::DiffMilliseconds(other.start, start);
    return offset <= lengthMs && offset + other.lengthMs >= 0;
}

void CKXTimeRange::Merge(const CKXTimeRange& other)
{
    const int64_t offset = CKXTime::DiffMilliseconds(other.start, start);
    lengthMs = std::max(lengthMs, offset + other.lengthMs) - std::min<int64_t>(offset, 0);
    start = std::min(start, other.start);
}

void CKXTimeRange::Dump(CKXString& out) const
{
    out.AppendText("start = ");
    start.Format(out);
    out.AppendFormat(" range = %lld", static_cast<long long>(lengthMs));
}

void CKXTimeRange::Print() const
{
    CKXString text;
    Dump(text);
    KX_Log("%s\n", text.CStr());
}

int CKXTimeRangeList::Add(const CKXTimeRange& range)
{
    if (range.lengthMs <= 0)
        return kOk;
    CKXTimeRange merged = range;
    std::erase_if(m_ranges, [&](const CKXTimeRange& held) {
        const bool overlaps = held.Overlaps(merged);
        if (overlaps)
            merged.Merge(held);
        return overlaps;
    });
    const auto startsLater = [&](const CKXTimeRange& held) { return held.start > merged.start; };
    m_ranges.insert(std::find_if(m_ranges.begin(), m_ranges.end(), startsLater), merged);
    return kOk;
}

CKXTime CKXTimeRangeList::Start() const
{
    return m_ranges.empty() ? CKXTime::FromPacked(0) : m_ranges.front().start;
}

CKXTime CKXTimeRangeList::End() const
{
    if (m_ranges.empty())
        return CKXTime::FromPacked(0);
    CKXTime end = m_ranges.back().start;
    for (int64_t left = m_ranges.back().lengthMs; left > 0; left -= UINT32_MAX)
        end.AddMilliseconds(uint32_t(std::min<int64_t>(left, UINT32_MAX)));
    return end;
}

void CKXTimeRangeList::Dump(CKXString& out) const
{
    out.AppendText("tms = ");
    Start().Format(out);
    out.AppendText(" tme = ");
    End().Format(out);
    out.AppendText("\n");
    for (const CKXTimeRange& range : m_ranges) {
        range.Dump(out);
        out.AppendText("\n");
    }
}

void CKXTimeRangeList::Print() const
{
    CKXString text;
    Dump(text);
    KX_Log("%s\n", text.CStr());
}
