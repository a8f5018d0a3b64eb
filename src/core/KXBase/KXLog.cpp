#include "kxbase/KXLog.h"

#include "DebugHub.h"
#include "kxbase/KXString.h"
#include "kxbase/KXTime.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kLineEnds[] = "\r\n";

bool IsLineEnd(char character)
{
    return character == '\r' || character == '\n';
}

// With its terminator. CR LF and LF CR each count as one.
std::string_view TakeLine(std::string_view& text)
{
    size_t last = std::min(text.find_first_of(kLineEnds), text.size() - 1);
    if (last + 1 < text.size() && IsLineEnd(text[last + 1]) && text[last + 1] != text[last])
        ++last;
    const std::string_view line = text.substr(0, last + 1);
    text.remove_prefix(line.size());
    return line;
}

std::string Stamp(std::string_view text)
{
    const CKXTime now = CKXTime::NowLocal();
    std::string stamped =
        KX_Format("[%02d:%02d:%02d.%03d] ", now.GetHour(), now.GetMinute(), now.GetSecond(), now.GetMilliseconds());
    const size_t indent = stamped.size();
    stamped += TakeLine(text);
    while (!text.empty())
        stamped.append(indent, ' ').append(TakeLine(text));
    if (!IsLineEnd(stamped.back()))
        stamped += '\n';
    return stamped;
}

} // namespace

int KX_Log(const char* format, ...)
{
    CKXString text;
    va_list arguments;
    va_start(arguments, format);
    const int length = text.AppendFormatV(format, arguments);
    va_end(arguments);
    return length > 0 ? KX_LogRaw(text.CStr(), length) : 0;
}

int KX_LogText(const char* text, int length)
{
    return KX_LogRaw(text, length);
}

int KX_LogRaw(const char* text, int length)
{
    if (KX_StrIsEmpty(text))
        return 0;
    const std::string stamped = Stamp({text, length > 0 ? strnlen(text, size_t(length)) : std::strlen(text)});
    std::fputs(stamped.c_str(), stdout);
    std::fflush(stdout);
    os::DebugOutput(stamped.c_str());
    KX_PublishLogText(stamped.c_str(), int(stamped.size()));
    return int(stamped.size());
}
