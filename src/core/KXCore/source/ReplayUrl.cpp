/*
 * Builds a replay URL by the first of three words found in the URI, tried in the order tracks,
 * playback, replay. The first two add the times as a query, in ISO or underscored form; the third
 * puts them into the path as time_t numbers.
 */
#include "KXCore/source/ReplayUrl.h"

#include "kxbase/KXString.h"

namespace {

std::string Iso(const CKXTime& time)
{
    CKXString text;
    time.FormatISO(text);
    return text.CStr();
}

std::string Underscored(const CKXTime& time)
{
    return KX_Format("%04d_%02d_%02d_%02d_%02d_%02d", time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(),
                     time.GetMinute(), time.GetSecond());
}

std::string WithQuery(const std::string& uri, const std::string& start, const std::string& end)
{
    return KX_Format("%s?starttime=%s&endtime=%s", uri.c_str(), start.c_str(), end.c_str());
}

} // namespace

std::optional<std::string> KX_BuildReplayUrl(const std::string& uri, const CKXTime& start, const CKXTime& end)
{
    if (uri.find("tracks") != std::string::npos)
        return WithQuery(uri, Iso(start), Iso(end));
    if (uri.find("playback") != std::string::npos)
        return WithQuery(uri, Underscored(start), Underscored(end));
    if (uri.find("replay") == std::string::npos)
        return std::nullopt;

    constexpr size_t kTailLength = std::string_view("/replay/").size();
    // Cut by length alone, so the URI has to end in "/replay/", 8 characters: "cam/replay/" with
    // the times 100 and 160 gives "cam/b100/e160/replay/".
    const std::string head = uri.size() > kTailLength ? uri.substr(0, uri.size() - kTailLength) : uri;
    return head + KX_Format("/b%lld/e%lld/replay/", (long long)start.ToTimeT(), (long long)end.ToTimeT());
}
