#include "devicelib/protocol/StrParse.h"

namespace GX_LIB {

namespace {

std::string_view DvrTrim(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    return first == text.npos ? "" : text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Takes the text before the first separator, and the separator, off the front.
std::string_view DvrSplitAt(std::string_view& text, std::string_view separator)
{
    const std::string_view head = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(text.size(), head.size() + separator.size()));
    return head;
}

} // namespace

bool CStrParse::Parse(std::string_view text)
{
    m_items.clear();
    m_cursor = 0;
    if (text.empty() || m_separator.empty())
        return false;

    for (std::string_view rest = text; !rest.empty();)
        m_items.emplace_back(DvrTrim(DvrSplitAt(rest, m_separator)));
    if (text.ends_with(m_separator))
        m_items.emplace_back();
    return true;
}

std::string CStrParse::GetItem(int index)
{
    const size_t wanted = index < 0 ? m_cursor : size_t(index);
    m_cursor = wanted + 1;
    return wanted < m_items.size() ? m_items[wanted] : "";
}

} // namespace GX_LIB
