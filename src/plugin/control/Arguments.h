// Between the arguments of the control's methods and the texts that the engine takes.
#pragma once

#include "os/CodePage.h"
#include "plugin/com/Variant.h"

#include <optional>

using com::Guard;

// A BSTR argument up to its first zero; an absent one is empty.
inline std::wstring Wide(BSTR text)
{
    return text ? text : L"";
}

// A BSTR argument in the ANSI code page. As a pointer it is null when the argument was absent.
class Ansi {
public:
    explicit Ansi(BSTR text) : m_text(os::WideToAnsi(Wide(text))), m_absent(!text) {}

    operator const char*() const { return m_absent ? nullptr : m_text.c_str(); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    bool m_absent;
};

inline BSTR ToBstr(std::wstring_view text)
{
    return com::NewBstr(text);
}

inline BSTR ToBstr(std::string_view ansi)
{
    return com::NewBstr(os::AnsiToWide(ansi));
}

// Nothing leaves the result unset.
template <class Text>
BSTR ToBstr(const std::optional<Text>& text)
{
    return text ? ToBstr(*text) : nullptr;
}

// The body of a method with a result: stores what `compute` returns. A text may be wide, ANSI or optional.
template <class Result, class Compute>
HRESULT Answer(Result* result, Compute&& compute)
{
    if (!result)
        return E_POINTER;
    if constexpr (std::is_same_v<Result, BSTR>) {
        *result = nullptr;
        return Guard([&] { *result = ToBstr(compute()); });
    } else {
        return Guard([&] { *result = Result(compute()); });
    }
}
