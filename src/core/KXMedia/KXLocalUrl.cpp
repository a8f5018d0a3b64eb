/*
 * Builds the paths of local files from a local URL and the URL or descriptor of the source.
 * KX_BuildRecordFileName and KX_BuildLocalFileName prepare the details, which are channel numbers
 * and times, and BuildPath joins them to the folder from KX_BuildLocalFolder, the device's word
 * and the format. A "&filename=" in the local URL replaces all of these but the folder and is used
 * as given. The device's word, the format and a descriptor's own name pass KX_PlainName before
 * they enter a path.
 */
#include "KXMedia/KXLocalUrl.h"

#include "KXMedia/KXFileDesc.h"
#include "KXMedia/KXPartNames.h"
#include "KXMedia/KXPlainName.h"
#include "kxbase/KXResult.h"
#include "kxbase/KXText.h"
#include "kxbase/KXUrl.h"
#include "os/File.h"

#include <algorithm>

namespace {

constexpr std::string_view kFolderKey = "&pathname=";
constexpr std::string_view kNameKey = "&filename=";
constexpr std::string_view kRangeKey = "&from=";
constexpr size_t kLongestFormat = 15;
constexpr size_t kNone = std::string_view::npos;

// Up to the "&" of the first path key, so that nothing in a path is taken for an option.
std::string_view OptionsOf(std::string_view localUrl)
{
    // A missing key gives npos, the largest size_t, so min picks the key that comes first. The "&"
    // is kept so that "type=pic&" still matches in "type=pic&pathname=...".
    const size_t paths = std::min(localUrl.find(kFolderKey), localUrl.find(kNameKey));
    return paths == kNone ? localUrl : localUrl.substr(0, paths + 1);
}

bool IsPicture(std::string_view localUrl)
{
    return OptionsOf(localUrl).find("type=pic&") != kNone;
}

std::optional<std::string> GivenFolder(std::string_view localUrl)
{
    const auto rest = KX_TextAfter(localUrl, kFolderKey);
    if (!rest)
        return std::nullopt;
    // Without a name key behind it, the folder runs to the end of the URL.
    return os::JoinPath(rest->substr(0, rest->find(kNameKey)), "");
}

// The cloud id or the host as one folder's name; nothing when it would name this folder or its parent.
std::optional<std::string> DeviceWord(std::string_view url)
{
    const auto cloudId = KX_TextAfter(url, "cloudid=");
    const size_t idLength = cloudId ? cloudId->find('/') : kNone;
    // A cloud id counts only when a "/" ends it; otherwise the host is used.
    return KX_PlainName(idLength != kNone ? cloudId->substr(0, idLength) : CKXUrl(url).Host());
}

std::string TimeText(const CKXTime* time, std::string_view localUrl)
{
    CKXString text;
    // Pictures keep the time as it is. For recordings it goes through the packed form, so the name
    // shows only what that form can hold.
    if (time && time->IsSet())
        (IsPicture(localUrl) ? *time : CKXTime::FromPacked(time->GetPacked())).FormatISO(text);
    return text.CStr();
}

// The name that the URL gives, or else the device's folder and word, the details and the format.
int BuildPath(std::string_view deviceUrl, std::string_view localUrl, const std::string& details, std::string& path)
{
    std::string folder;
    if (const int result = KX_BuildLocalFolder(deviceUrl, localUrl, folder); result != kOk)
        return result;
    if (const auto name = KX_TextAfter(localUrl, kNameKey)) {
        path = folder.append(*name);
        return kOk;
    }
    const std::optional<std::string> format = KX_PlainName(KX_LocalUrlFormat(localUrl));
    if (!format || format->empty())
        return kBadArgument;
    // DeviceWord has a value here: without a name key, KX_BuildLocalFolder has already asked for
    // it and failed if there was none.
    path = folder + *DeviceWord(deviceUrl) + details + "." + *format;
    return kOk;
}

std::string OwnTimesText(const CKXFileDesc& file, std::string_view localUrl)
{
    const std::string start = TimeText(&file.m_start, localUrl);
    // A picture has a single moment, so its "&idx=" number stands where the end time would and
    // tells apart pictures of the same moment.
    if (IsPicture(localUrl))
        return start + KX_Format("_%d", KX_NumberAfter(file.m_uri, "&idx=").value_or(0));
    return start + TimeText(&file.m_end, localUrl);
}

} // namespace

std::string KX_LocalUrlFormat(std::string_view localUrl)
{
    const std::string_view rest = KX_TextAfter(OptionsOf(localUrl), "format=").value_or("");
    const size_t length = rest.find('&');
    // A value without a closing "&" is treated as missing, not as running to the end. A long one
    // is cut to 15 characters.
    return length == kNone ? "" : std::string(rest.substr(0, std::min(length, kLongestFormat)));
}

std::string_view KX_LocalUrlReadPath(std::string_view localUrl)
{
    const std::string_view rest = KX_TextAfter(localUrl, kNameKey).value_or("");
    return rest.substr(0, rest.find(kRangeKey));
}

int KX_BuildLocalFolder(std::string_view deviceUrl, std::string_view localUrl, std::string& folder)
{
    const std::optional<std::string> given = GivenFolder(localUrl);
    // A URL with a file name gets no folder for the device, so the word is empty rather than
    // missing.
    const std::optional<std::string> word = localUrl.find(kNameKey) != kNone ? "" : DeviceWord(deviceUrl);
    if (!given || !word)
        return kBadArgument;
    folder = os::JoinPath(*given + *word, "");
    return kOk;
}

int KX_BuildRecordFileName(std::string_view sourceUrl, std::string_view localUrl, const CKXTime* time,
                           KXRecordTarget& target)
{
    if (sourceUrl.empty())
        return kBadArgument;
    // Only the options are searched, so a "size=" or "time=" within a path has no effect. A
    // missing number becomes 0.
    target.splitMegabytes = KX_NumberAfter<uint32_t>(OptionsOf(localUrl), "size=").value_or(0);
    target.splitSeconds = KX_NumberAfter<uint32_t>(OptionsOf(localUrl), "time=").value_or(0);
    const std::string details = KX_Format("_%02d_%02d_", KX_NumberAfter(sourceUrl, "idc=").value_or(0),
                                          KX_NumberAfter(sourceUrl, "ids=").value_or(0));
    const int result = BuildPath(sourceUrl, localUrl, details + TimeText(time, localUrl), target.path);
    // Two RTSP streams of one host have no channel numbers to tell their files apart.
    if (result == kOk && localUrl.find(kNameKey) == kNone)
        target.path = KX_UnusedName(target.path);
    return result;
}

int KX_BuildLocalFileName(const CKXFileDesc& file, std::string_view localUrl, const CKXTime* start, const CKXTime* end,
                          std::string& path)
{
    const std::optional<std::string> folder = GivenFolder(localUrl);
    const std::optional<std::string> ownName = KX_PlainName(file.m_ownName);
    // The descriptor's own name goes straight into the given folder, with no folder for the device
    // below it. A file name in the URL takes precedence.
    if (folder && ownName && !ownName->empty() && localUrl.find(kNameKey) == kNone) {
        path = *folder + *ownName;
        return kOk;
    }
    // People count channels from 1.
    const long long channel = KX_NumberAfter(file.m_uri, "filename=").value_or(0) + 1LL;
    // The descriptor's times step in only when both texts are empty; with just a start given, the
    // name has just the start.
    const std::string given = TimeText(start, localUrl) + TimeText(end, localUrl);
    const std::string times = given.empty() ? OwnTimesText(file, localUrl) : given;
    return BuildPath(file.m_uri, localUrl, KX_Format("_%02lld_", channel) + times, path);
}
