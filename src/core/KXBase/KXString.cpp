#include "kxbase/KXString.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXResult.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

namespace {

// The first characters of a text, or all for a count of 0.
std::string_view Prefix(const char* text, int count)
{
    if (!text)
        return {};
    return {text, count > 0 ? strnlen(text, size_t(count)) : std::strlen(text)};
}

char* HeapCopy(std::string_view text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy)
        copy[text.copy(copy, text.size())] = '\0';
    return copy;
}

char LowerCase(char character)
{
    return character >= 'A' && character <= 'Z' ? char(character - 'A' + 'a') : character;
}

const char* At(const char* text, size_t position)
{
    return position == std::string_view::npos ? nullptr : text + position;
}

} // namespace

CKXString::CKXString(const char* text) : m_growthShift(0)
{
    Append(text);
}

CKXString::CKXString(const CKXString& other) : CKXObject(other), m_growthShift(0)
{
    AppendString(other);
}

int CKXString::Grow(int count)
{
    if (count < 0)
        return kFailed;
    const int64_t length = int64_t(m_length) + count;
    if (length + 1 < Capacity())
        return count;
    const int64_t capacity = ((length >> m_growthShift) + 1) << m_growthShift;
    if (capacity > (m_maxCapacity != 0 ? m_maxCapacity : INT_MAX))
        return kFailed;
    try {
        m_buffer.resize(size_t(capacity));
    } catch (const std::exception&) {
        return kFailed;
    }
    return count;
}

int CKXString::Reserve(int count)
{
    Reset(true);
    return count == 0 ? 0 : Grow(count);
}

void CKXString::Reset(bool freeBuffer)
{
    if (freeBuffer)
        m_buffer = std::vector<char>();
    SetLength(0);
}

void CKXString::SetLength(int length)
{
    m_length = length;
    if (!m_buffer.empty())
        m_buffer[size_t(length)] = '\0';
}

int CKXString::AppendData(const void* bytes, int count)
{
    if (!bytes || count == 0)
        return 0;
    // The bytes may be our own, which growing moves.
    const char* source = static_cast<const char*>(bytes);
    const bool isOwn = !std::less<>()(source, m_buffer.data()) && std::less<>()(source, m_buffer.data() + Capacity());
    const ptrdiff_t ownOffset = isOwn ? source - m_buffer.data() : 0;
    if (Grow(count) < 0)
        return kFailed;
    std::memmove(Data() + m_length, isOwn ? Data() + ownOffset : source, size_t(count));
    SetLength(m_length + count);
    return count;
}

int CKXString::Append(const char* text, int count)
{
    return text ? AppendData(text, count != 0 ? count : int(std::strlen(text))) : 0;
}

int CKXString::AppendString(const CKXString* other)
{
    return other ? AppendString(*other) : kFailed;
}

int CKXString::AppendFormat(const char* format, ...)
{
    if (KX_StrIsEmpty(format))
        return 0;
    va_list arguments;
    va_start(arguments, format);
    const int result = AppendFormatV(format, arguments);
    va_end(arguments);
    return result;
}

int CKXString::AppendFormatV(const char* format, va_list arguments)
{
    if (!format)
        return kFailed;
    try {
        const std::string text = KX_FormatV(format, arguments);
        return AppendData(text.data(), int(text.size()));
    } catch (const std::bad_alloc&) {
        return kFailed;
    }
}

int CKXString::AppendFill(char character, int count)
{
    if (Grow(count) < 0)
        return kOutOfMemory;
    std::fill_n(Data() + m_length, count, character);
    SetLength(m_length + count);
    return count;
}

int CKXString::Assign(const char* text)
{
    // The terminator is written last, as the text may be a part of this one.
    m_length = 0;
    const int result = Append(text);
    SetLength(m_length);
    return result;
}

int CKXString::Assign(const CKXString& other)
{
    if (&other == this)
        return m_length;
    Reset();
    return AppendString(other);
}

int CKXString::EraseFront(int count)
{
    if (count < 0 || count >= m_length) {
        Reset();
    } else if (count > 0) {
        std::memmove(Data(), Data() + count, size_t(m_length - count));
        SetLength(m_length - count);
    }
    return m_length;
}

int CKXString::AddLength(int count)
{
    if (count < 1)
        return 0;
    if (count > GetFreeSpace())
        return kFailed;
    SetLength(m_length + count);
    return m_length;
}

char* CKXString::Detach() const
{
    return IsEmpty() ? nullptr : HeapCopy(View());
}

CKXString& CKXString::ReplaceAll(const char* find, const char* replacement)
{
    if (KX_StrIsEmpty(find) || !replacement)
        return *this;
    std::string replaced;
    std::string_view rest = View();
    for (size_t at = rest.find(find); at != std::string_view::npos; at = rest.find(find)) {
        replaced.append(rest.substr(0, at)).append(replacement);
        rest.remove_prefix(at + std::strlen(find));
    }
    replaced += rest;
    // Growing first leaves the text as it was when the result does not fit.
    const int length = int(replaced.size());
    if (length <= m_length || Grow(length - m_length) >= 0) {
        Reset();
        AppendData(replaced.data(), length);
    }
    return *this;
}

void CKXString::Dump() const
{
    if (!m_buffer.empty())
        KX_Log("CKXString = %s\n", CStr());
}

std::string KX_Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = KX_FormatV(format, arguments);
    va_end(arguments);
    return text;
}

std::string KX_FormatV(const char* format, va_list arguments)
{
    va_list measured;
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);
    std::string text(size_t(std::max(length, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

bool KX_EqualNoCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerCase(x) == LowerCase(y); });
}

bool KX_StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return KX_EqualNoCase(text.substr(0, prefix.size()), prefix);
}

char* KX_StrDup(const char* text, int count)
{
    return text ? HeapCopy(Prefix(text, count)) : nullptr;
}

char* KX_StrReplace(char** held, const char* text)
{
    if (!held || (*held && text && std::strcmp(*held, text) == 0))
        return nullptr;
    char* copy = KX_StrDup(text);
    std::free(*held);
    return *held = copy;
}

bool KX_StrIsEmpty(const char* text)
{
    return !text || *text == '\0';
}

bool KX_StrEqual(const char* a, const char* b)
{
    return Prefix(a, 0) == Prefix(b, 0);
}

const char* KX_StrFind(const char* word, const char* text, int count)
{
    return KX_StrIsEmpty(word) ? nullptr : At(text, Prefix(text, count).find(word));
}

const char* KX_StrFindLast(const char* word, const char* text, int count)
{
    return KX_StrIsEmpty(word) ? nullptr : At(text, Prefix(text, count).rfind(word));
}

const char* KX_SkipSpaces(const char* text)
{
    return text ? text + std::strspn(text, " ") : nullptr;
}

const char* KX_FindChar(char character, const char* first, const char* last)
{
    if (!first || !last || last < first)
        return nullptr;
    return At(first, std::string_view(first, size_t(last - first) + 1).find(character));
}

bool KX_StartsWithAt(const char* first, const char* end, const char* word)
{
    return first && word && first < end && std::string_view(first, size_t(end - first)).starts_with(word);
}

int KX_StrCopy80(char* field, const char* text)
{
    constexpr int kLongestText = 79;
    if (!field || !text)
        return 0;
    const size_t length = Prefix(text, kLongestText).copy(field, kLongestText);
    field[length] = '\0';
    return int(length);
}
