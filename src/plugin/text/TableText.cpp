#include "plugin/text/TableText.h"

#include <algorithm>
#include <iterator>

std::wstring FormatTable(std::wstring_view rows)
{
    std::wstring table;
    for (size_t open = rows.find(L'{'); open != rows.npos; open = rows.find(L'{')) {
        const size_t close = std::min(rows.find(L'}', open), rows.size());
        const std::wstring_view cells = rows.substr(open + 1, close - open - 1);
        rows.remove_prefix(close);

        std::replace_copy(cells.begin(), cells.end(), std::back_inserter(table), L',', L'\t');
        if (!cells.empty())
            table += L'\t';
        if (cells.empty() || rows.find_first_of(L",{") != rows.npos)
            table += L'\n';
    }
    return table;
}
