/*
 * Stores texts in a fixed table under one mutex, taken by writers and readers alike; an index
 * outside the table touches nothing.
 */
#include "KXPanel/Labels.h"

namespace {

bool IsSlot(int index)
{
    return index >= 0 && index < kLabelCount;
}

} // namespace

bool CaptureLabels::Set(int index, std::wstring_view text)
{
    if (!IsSlot(index))
        return false;
    const std::lock_guard guard(m_lock);
    m_labels[index] = text.substr(0, kMaxLabelLength);
    return true;
}

std::wstring CaptureLabels::Get(int index) const
{
    const std::lock_guard guard(m_lock);
    return IsSlot(index) ? m_labels[index] : std::wstring();
}
