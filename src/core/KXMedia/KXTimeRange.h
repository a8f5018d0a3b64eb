// The stretches of a playback time line that have recordings.
#pragma once

#include "kxbase/KXTime.h"

#include <vector>

class CKXTimeRange : public CKXObject {
public:
    CKXTimeRange(const CKXTime& rangeStart, int64_t milliseconds) : start(rangeStart), lengthMs(milliseconds) {}

    // Touching counts.
    bool Overlaps(const CKXTimeRange& other) const;
    void Merge(const CKXTimeRange& other);
    void Print() const;
    void Dump(CKXString& out) const;

    CKXTime start;
    int64_t lengthMs;
};

// In ascending order; no two ranges overlap or touch.
class CKXTimeRangeList : public CKXObject {
public:
    // Ignores an empty range.
    int Add(const CKXTimeRange& range);
    void Clear() { m_ranges.clear(); }
    void CopyFrom(const CKXTimeRangeList& other) { m_ranges = other.m_ranges; }
    void Print() const;
    void Dump(CKXString& out) const;

    const std::vector<CKXTimeRange>& Ranges() const { return m_ranges; }
    // Unset while there is no range.
    CKXTime Start() const;
    CKXTime End() const;

private:
    std::vector<CKXTimeRange> m_ranges;
};
