// What a page sets for the captions of its captures: texts in the user's language, by slot, and whether the tiles
// of its strips have two caption lines. Every page of one site shares one table, and no other page sees it. Any
// thread may use it.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

inline constexpr int kLabelCount = 32;
inline constexpr size_t kMaxLabelLength = 255;

class CaptureLabels {
public:
    // Cuts a longer text; false for an index outside the table.
    bool Set(int index, std::wstring_view text);
    // Empty when it has not been set.
    std::wstring Get(int index) const;

    // For good.
    void SetMultiRow() { m_multiRow = true; }
    bool IsMultiRow() const { return m_multiRow; }

private:
    mutable std::mutex m_lock;
    std::array<std::wstring, kLabelCount> m_labels;
    std::atomic<bool> m_multiRow = false;
};
