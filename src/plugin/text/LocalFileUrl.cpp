#include "plugin/text/LocalFileUrl.h"

#include "kxbase/KXString.h"

#include <algorithm>

namespace {

const char* FormatName(int format)
{
    switch (format) {
    case kFormatKvr: return "kvr";
    case kFormatAvi: return "avi";
    case kFormatJpg: return "jpg";
    case kFormatBmp: return "bmp";
    default: return nullptr;
    }
}

} // namespace

std::optional<std::string> FormatLocalFileUrl(const LocalFileRequest& request, std::string_view folder, int recordSize)
{
    const char* format = FormatName(request.format);
    if (!format)
        return std::nullopt;

    std::string url = request.forReading ? "filer" : "filew";
    url.append("://local/type=").append(request.picture ? "pic" : "rec");
    if (request.withSize && !request.picture)
        url += KX_Format("&size=%d", recordSize);
    url += KX_Format("&format=%s", format);
    if (request.merge)
        url += "&merge=true";
    return url.append(request.forReading ? "&filename=" : "&pathname=").append(folder);
}

bool IsPlainFolderSetting(std::wstring_view folder)
{
    return std::none_of(folder.begin(), folder.end(), [](wchar_t character) { return character < L' '; }) &&
           folder.find(L"&filename=") == folder.npos;
}
