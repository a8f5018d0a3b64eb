// Writes the URLs by which the engine is told what local files to make; KXMedia/KXLocalUrl.h reads them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The page's numbers for the folders of Config.ini.
enum FolderType : int { kTempFolder = -1, kRecordFolder, kRemoteFolder, kSnapFolder, kPictureFolder, kCutFolder };
// And those for file formats.
enum LocalFormat : int { kFormatKvr = 0, kFormatAvi = 1, kFormatJpg = 3, kFormatBmp = 35 };

struct LocalFileRequest {
    bool forReading = false;
    bool picture = false;
    // For a recording that is to be split at the user's record size.
    bool withSize = false;
    int folderType = kRecordFolder;
    int format = kFormatKvr;
    bool merge = false;
};

// Nothing for an unknown format.
std::optional<std::string> FormatLocalFileUrl(const LocalFileRequest& request, std::string_view folder, int recordSize);

// False for a text that would change more than the folder: other lines of Config.ini, or other keys of the URL.
bool IsPlainFolderSetting(std::wstring_view folder);
