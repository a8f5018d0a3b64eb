#include "KXPanel/Labels.h"

#include <array>
#include <mutex>

namespace {

std::mutex g_labelLock;
std::array<std::wstring, kLabelCount> g_labels;

bool IsSlot(int index)
{
    return index >= 0 && index < kLabelCount;
}

} // namespace

bool KX_SetLabel(int index, std::wstring_view text)
{
    if (!IsSlot(index))
        return false;
    const std::lock_guard guard(g_labelLock);
    g_labels[index] = text.substr(0, kMaxLabelLength);
    return true;
}

std::wstring KX_GetLabel(int index)
{
    const std::lock_guard guard(g_labelLock);
    return IsSlot(index) ? g_labels[index] : std::wstring();
}
