#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

// The names of the installed font families as a page lists them: each once, in the order the system gives them,
// joined with ",". The system names a family once for each character set it has, and its vertical forms begin with
// an at sign, which pages do not want.
class FontFamilies {
public:
    void Add(std::wstring_view name);
    const std::wstring& Joined() const { return m_joined; }

private:
    std::unordered_set<std::wstring> m_seen;
    std::wstring m_joined;
};
