// 8-bit texts and byte buffers; nothing here knows of character sets.
#pragma once

#include "kxbase/KXObject.h"
#include "os/Debug.h"

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A growing buffer that is always zero-terminated and may hold zeros. The appending operations return the number of
// bytes added, or kFailed, with the text as it was, when the buffer cannot grow.
class CKXString : public CKXObject {
public:
    static constexpr int kDefaultShift = 5;

    CKXString() = default;
    // Capacities are multiples of 2^growthShift, or exact for 0. A maximum of 0 means none.
    CKXString(uint16_t maxCapacity, int growthShift) : m_growthShift(growthShift), m_maxCapacity(maxCapacity) {}
    explicit CKXString(const char* text);
    CKXString(const CKXString& other);
    CKXString& operator=(const CKXString&) = delete;

    // Null while there is no buffer.
    char* Data() { return m_buffer.empty() ? nullptr : m_buffer.data(); }
    // Never null.
    const char* CStr() const { return m_buffer.empty() ? "" : m_buffer.data(); }
    std::string_view View() const { return {CStr(), size_t(m_length)}; }
    int Length() const { return m_length; }
    int Capacity() const { return int(m_buffer.size()); }
    bool IsEmpty() const { return m_length == 0; }

    // Makes room for that many more bytes and returns the count.
    int Grow(int count);
    // Frees the buffer, then grows.
    int Reserve(int count);
    void Reset(bool freeBuffer = false);

    int AppendData(const void* bytes, int count);
    // A count of 0 means the whole text.
    int Append(const char* text, int count = 0);
    int AppendText(const char* text) { return Append(text); }
    int AppendString(const CKXString* other);
    int AppendString(const CKXString& other) { return AppendData(other.CStr(), other.m_length); }
    int AppendFormat(const char* format, ...) OS_PRINTF(2, 3);
    int AppendFormatV(const char* format, va_list arguments) OS_PRINTF(2, 0);
    // kOutOfMemory when the buffer cannot grow.
    int AppendFill(char character, int count);
    int AppendBase64(const void* bytes, int count);
    int Assign(const char* text);
    int Assign(const CKXString& other);

    // Returns the new length. A negative count empties the string.
    int EraseFront(int count);
    // A receiver writes up to GetFreeSpace bytes at Data() + Length(), then counts them with AddLength, which returns
    // the new length.
    int GetFreeSpace() const { return m_buffer.empty() ? 0 : Capacity() - m_length - 1; }
    int AddLength(int count);

    char GetAt(int index) const { return index >= 0 && index < m_length ? m_buffer[size_t(index)] : '\0'; }
    // A copy that the caller frees; null when empty.
    char* Detach() const;
    // False while there is no buffer.
    bool Equals(const char* text) const { return text && !m_buffer.empty() && View() == text; }
    bool IsEqual(const CKXString& other) const { return View() == other.View(); }
    CKXString& ReplaceAll(const char* find, const char* replacement);
    void Dump() const;

private:
    void SetLength(int length);

    std::vector<char> m_buffer; // its size is the capacity
    int m_length = 0;
    int m_growthShift = kDefaultShift;
    uint16_t m_maxCapacity = 0;
};

std::string KX_Format(const char* format, ...) OS_PRINTF(1, 2);
std::string KX_FormatV(const char* format, va_list arguments) OS_PRINTF(1, 0);

// Of ASCII letters.
bool KX_EqualNoCase(std::string_view a, std::string_view b);
bool KX_StartsWithNoCase(std::string_view text, std::string_view prefix);

// The functions below take null for an empty text, and a count of 0 for the whole text.

// A copy that the caller frees.
char* KX_StrDup(const char* text, int count = 0);
// Replaces a text from KX_StrDup by a copy of another and returns that; null when nothing changed or text is null.
char* KX_StrReplace(char** held, const char* text);
bool KX_StrIsEmpty(const char* text);
bool KX_StrEqual(const char* a, const char* b);
const char* KX_StrFind(const char* word, const char* text, int count = 0);
const char* KX_StrFindLast(const char* word, const char* text, int count = 0);
const char* KX_SkipSpaces(const char* text);
// Both ends are included.
const char* KX_FindChar(char character, const char* first, const char* last);
bool KX_StartsWithAt(const char* first, const char* end, const char* word);
// Into a field of 80 bytes; returns the number of characters copied.
int KX_StrCopy80(char* field, const char* text);
