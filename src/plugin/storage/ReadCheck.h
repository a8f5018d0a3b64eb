// Any web page may script the control, so it hands a page or a device no file that is not meant for them: only files
// that the user chose in one of the control's own dialogs while it lives, and files in the control's own folders; and
// of those only the kinds that the method is for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ReadPurpose {
    Picture,   // pictures only
    Text,      // texts only
    Recording, // recordings and pictures, as a player opens them
    AnyFile,   // any file that the user chose, and pictures and recordings of the own folders
};

class ReadableFiles {
public:
    // What a dialog gave: a file, or several joined by "|".
    void AddChosenFiles(const std::wstring& chosen);
    // Every file below it.
    void AddChosenFolder(const std::wstring& chosen);

    // The file as it is to be opened, or nothing when it may not be read or cannot be. The path is resolved as
    // CreateFileW resolves it, so that no second name of a file and no ".." leads out of a folder.
    std::optional<std::wstring> Check(const std::wstring& path, ReadPurpose purpose) const;
    // For a path in the ANSI code page that is handed on to be opened as it stands.
    bool MayRead(const std::string& path, ReadPurpose purpose) const;

    // For the URL of a stream: a local file URL only when its file may be read as a recording, for a player shows
    // it and a snapshot or a download would hand it on. Other URLs reach devices.
    bool MayOpenStream(std::string_view url) const;
    // Those items of a list with commas between them.
    std::string OpenableItems(std::string_view list) const;

private:
    std::vector<std::wstring> m_files;
    std::vector<std::wstring> m_folders;
};
