#include "KXNetSDK/session/SessionUrl.h"

#include "kxbase/KXResult.h"
#include "kxbase/KXText.h"

namespace {

constexpr int kMainTypeWithSubType = 2;

bool ReadTime(std::string_view text, std::string_view key, CKXTime& time)
{
    const auto value = KX_TextAfter(text, key);
    return value && time.ParseISO(std::string(*value).c_str()) == kOk;
}

// Blanks may stand around the equals sign.
std::optional<int> ReadSubType(std::string_view text)
{
    const std::string_view rest = KX_TrimLeft(KX_TextAfter(text, "subtype").value_or(""));
    return rest.starts_with('=') ? KX_LeadingNumber(rest.substr(1)) : std::nullopt;
}

bool ReadTimeSpan(std::string_view text, SessionFile& file)
{
    if (text.starts_with("type=pic"))
        file.fileType = KXRecordDescriptor::kPicture;
    else if (!text.starts_with("type=rec"))
        return false;

    const auto stream = ParseSessionStream(text);
    const auto mainType = KX_NumberAfter(text, "maintype=");
    const auto subType = mainType == kMainTypeWithSubType ? ReadSubType(text) : file.subType;
    if (!stream || stream->idc == 0 || !mainType || !subType)
        return false;
    file.stream = *stream;
    file.mainType = *mainType;
    file.subType = *subType;
    return ReadTime(text, "&starttime=", file.start) && ReadTime(text, "&endtime=", file.end);
}

} // namespace

std::optional<SessionStream> ParseSessionStream(std::string_view path)
{
    std::string_view rest = KX_TextAfter(path, "idc=").value_or("");
    const auto idc = KX_LeadingNumber<uint32_t>(KX_TakeUntil(rest, '&'));
    const auto ids = rest.starts_with("ids=") ? KX_NumberAfter<uint32_t>(rest, "ids=") : std::nullopt;
    if (!idc || !ids || *ids == 0)
        return std::nullopt;
    return SessionStream{*idc, *ids};
}

std::optional<SessionFile> ParseSessionFile(std::string_view path)
{
    const auto rest = KX_TextAfter(path, "/mode=file&");
    if (!rest)
        return std::nullopt;
    SessionFile file;
    if (!KX_TextAfter(*rest, "&filename="))
        return ReadTimeSpan(*rest, file) ? std::optional(file) : std::nullopt;

    const std::optional<FileAddress> address = ParseFileAddress(path);
    if (!address || !address->descriptor)
        return std::nullopt;
    static_cast<FileAddress&>(file) = *address;
    return file;
}
