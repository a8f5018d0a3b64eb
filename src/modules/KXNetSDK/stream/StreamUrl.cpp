#include "KXNetSDK/stream/StreamUrl.h"

#include "kxbase/KXText.h"

#include <algorithm>

std::optional<LiveAddress> ParseLiveAddress(std::string_view path)
{
    constexpr std::string_view kStreamKey = "ids=";
    std::string_view rest = KX_TextAfter(path, "mode=real&idc=").value_or("");
    const auto idc = KX_LeadingNumber<uint32_t>(KX_TakeUntil(rest, '&'));
    if (!idc || *idc > LiveAddress::kHighestIdc || !rest.starts_with(kStreamKey))
        return std::nullopt;
    const auto ids = KX_LeadingNumber<uint32_t>(rest.substr(kStreamKey.size()));
    if (!ids || *ids > LiveAddress::kStreamCount)
        return std::nullopt;
    return LiveAddress{.idc = *idc, .stream = std::max(int(*ids), 1) - 1};
}

std::optional<FileAddress> ParseFileAddress(std::string_view path)
{
    constexpr std::string_view kRecording = "type=rec&filename=";
    constexpr std::string_view kPicture = "type=pic&idx=";

    std::optional<std::string_view> rest = KX_TextAfter(path, "/mode=file&");
    if (!rest)
        return std::nullopt;
    FileAddress address;
    const auto index = rest->starts_with(kPicture) ? KX_LeadingNumber(rest->substr(kPicture.size())) : std::nullopt;
    if (index) {
        address.pictureIndex = uint32_t(*index);
        rest = KX_TextAfter(*rest, "filename=");
    } else if (rest->starts_with(kRecording)) {
        rest->remove_prefix(kRecording.size());
    } else if (rest->starts_with("type=rec") || rest->starts_with("type=pic")) {
        return address;
    }
    address.descriptor = KXRecordDescriptor::Parse(rest.value_or(""));
    return address.descriptor ? std::optional(address) : std::nullopt;
}

std::string BuildFileUrl(std::string_view deviceUrl, const KXRecordDescriptor& file, uint32_t pictureIndex)
{
    deviceUrl = deviceUrl.substr(0, deviceUrl.find("/mode="));
    if (deviceUrl.ends_with('/'))
        deviceUrl.remove_suffix(1);
    const std::string path = file.fileType == KXRecordDescriptor::kPicture
                                 ? KX_Format("/mode=file&type=pic&idx=%u&filename=", pictureIndex)
                                 : "/mode=file&type=rec&filename=";
    return std::string(deviceUrl) + path + file.Format();
}
