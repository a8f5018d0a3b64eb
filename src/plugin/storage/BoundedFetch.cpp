/*
 * Fetches one HTTP or HTTPS address into memory with a GET, bounded by a number of bytes, a length
 * of time and a stop token. KXFetchBounded opens session, connection and request, each from the
 * one before, then checks the status and the declared length and reads the body piece by piece.
 * One Deadline covers the whole fetch and renews the timeouts before each step. A body cut short
 * by a limit or a stop is not returned.
 */
#include "plugin/storage/BoundedFetch.h"

#include "kxbase/KXLog.h"
#include "os/CodePage.h"
#include "os/win/Windows.h"

#include <winhttp.h>

#include <algorithm>
#include <memory>

namespace {

struct InternetDeleter {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetDeleter>;

// No one wait is longer, so that the control that goes waits no longer for its worker.
constexpr std::chrono::milliseconds kLongestWait{3000};

// Uses the steady clock, so a change of the system time neither shortens nor stretches the fetch.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds time) : m_end(std::chrono::steady_clock::now() + time) {}
    bool IsPast() const { return std::chrono::steady_clock::now() >= m_end; }
    // What is left of the time, for the next operation of the request.
    int WaitMs() const
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now());
        // With 10000 ms left the wait is 3000, with 1200 left it is 1200, and after the end it is
        // 1. It must not reach 0, which WinHTTP takes as no timeout.
        return int(std::clamp<int64_t>(left.count(), 1, kLongestWait.count()));
    }
    void Apply(HINTERNET request) const
    {
        const int ms = WaitMs();
        // Resolving, connecting, sending and receiving each get this time; it is not shared among
        // them.
        WinHttpSetTimeouts(request, ms, ms, ms, ms);
    }

private:
    const std::chrono::steady_clock::time_point m_end;
};

std::optional<uint64_t> NumberHeader(HINTERNET request, DWORD which)
{
    DWORD number = 0;
    DWORD size = sizeof(number);
    if (!WinHttpQueryHeaders(request, which | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX, &number, &size,
                             WINHTTP_NO_HEADER_INDEX))
        return std::nullopt;
    return number;
}

} // namespace

// The stop token is looked at between operations, so a wait that has begun runs to its own
// timeout.
std::optional<std::string> KXFetchBounded(const std::wstring& url, uint64_t limit, std::chrono::milliseconds time,
                                          std::stop_token stop)
{
    const Deadline deadline(time);
    URL_COMPONENTS parts{.dwStructSize = sizeof(parts)};
    // A length that is not 0 beside a null pointer asks for pointers into url. Those parts have no
    // terminator of their own, so they are copied by length below.
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = DWORD(-1);
    if (!WinHttpCrackUrl(url.c_str(), DWORD(url.size()), 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS))
        return std::nullopt;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo ? parts.lpszExtraInfo : L"", parts.dwExtraInfoLength);

    // The handles are closed in reverse order of declaration: request, connection, session.
    const Internet session(
        WinHttpOpen(L"Talmora", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    const Internet connection(session ? WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0) : nullptr);
    const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    const Internet request(connection ? WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr,
                                                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, secure)
                                      : nullptr);
    if (!request)
        return std::nullopt;

    const auto step = [&](auto&& operation) {
        if (stop.stop_requested() || deadline.IsPast())
            return false;
        deadline.Apply(request.get());
        return bool(operation());
    };
    deadline.Apply(request.get());
    // A missing status compares unequal to 200, so it is refused like another status.
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !step([&] { return WinHttpReceiveResponse(request.get(), nullptr); }) ||
        NumberHeader(request.get(), WINHTTP_QUERY_STATUS_CODE) != 200)
        return std::nullopt;
    // Saves reading a body that is declared too large. The header may be absent, so the loop
    // counts as well.
    if (const auto length = NumberHeader(request.get(), WINHTTP_QUERY_CONTENT_LENGTH); length && *length > limit) {
        KX_Log("%s is refused: it is larger than %llu bytes\n", os::WideToUtf8(url).c_str(), limit);
        return std::nullopt;
    }

    std::string body;
    for (;;) {
        // What has come, so that a read returns as soon as a byte is there and the time is judged after it.
        DWORD available = 0;
        if (!step([&] { return WinHttpQueryDataAvailable(request.get(), &available); })) {
            KX_Log("%s is refused: it did not come in time\n", os::WideToUtf8(url).c_str());
            return std::nullopt;
        }
        if (available == 0)
            return body;
        // The limit itself is allowed: with a limit of 1000 and 900 held, 100 more pass and 101
        // are refused. Checking before the resize keeps the buffer within the limit.
        if (body.size() + available > limit) {
            KX_Log("%s is refused: it is larger than %llu bytes\n", os::WideToUtf8(url).c_str(), limit);
            return std::nullopt;
        }
        const size_t had = body.size();
        body.resize(had + available);
        DWORD read = 0;
        if (!WinHttpReadData(request.get(), body.data() + had, available, &read))
            return std::nullopt;
        // A read may bring less than was available, so the unused end is cut off.
        body.resize(had + read);
        if (deadline.IsPast()) {
            KX_Log("%s is refused: it did not come in time\n", os::WideToUtf8(url).c_str());
            return std::nullopt;
        }
    }
}
