#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace GX_LIB {

// Splits the devices' texts into trimmed items. A text that ends with the separator has an empty last item.
class CStrParse {
public:
    static constexpr int kNextItem = -1;

    explicit CStrParse(std::string_view separator = ":") : m_separator(separator) {}

    void SetSeparator(std::string_view separator) { m_separator = separator; }
    // False when the text or the separator is empty.
    bool Parse(std::string_view text);

    const std::vector<std::string>& Items() const { return m_items; }
    // Empty past the end.
    std::string GetItem(int index = kNextItem);

private:
    std::string m_separator;
    std::vector<std::string> m_items;
    size_t m_cursor = 0;
};

} // namespace GX_LIB
