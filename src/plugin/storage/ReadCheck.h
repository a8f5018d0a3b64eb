// Any web page may script the control, so each control keeps to the site of its page. It hands a page or a device
// only files that the control wrote for that site or that the user chose in one of its dialogs, and of those only
// the kinds that the method is for; it writes only where the site may (plugin/storage/SitePlaces.h), and replaces
// only what it made for the site or what the user chose to replace.
#pragma once

#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/PageSite.h"
#include "plugin/storage/SitePlaces.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ReadPurpose {
    Picture,   // pictures only
    Text,      // texts only
    Recording, // recordings and pictures, as a player opens them
    AnyFile,   // any file that the user chose, and pictures and recordings that the control wrote
};

class SiteFiles {
public:
    void SetSite(const PageSite& site) { m_site = site; }
    const PageSite& Site() const { return m_site; }

    // What an open dialog gave: a file, or several joined by "|".
    void AddChosenFiles(const std::wstring& chosen);
    // Every file below it may be read, and the site may write there from now on.
    void AddChosenFolder(const std::wstring& chosen);
    // What the save dialog gave: the file may be read, written and replaced.
    void AddSavedFile(const std::wstring& chosen);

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

    // Whether the site may write the file: in its folders, or the very file that the user chose to save.
    bool MayWrite(const std::wstring& path, KXFileKind kind) const;
    // A file that the user chose in the save dialog, by the path of its handle.
    bool IsSavedFile(const std::wstring& path) const;
    // Opens the file for writing and checks the path of the handle before anything is written, so that a link
    // turned in the meantime leads nowhere. A file that is there already is replaced only when the control wrote it
    // for the site or the user chose it in the save dialog. Null when refused; what it made is gone again.
    FileHandle CreateForWriting(const std::wstring& path, KXFileKind kind) const;
    // Whether the site may write in a folder that its page names: if it is not one of the site's, the user is asked
    // once, in the control's own dialog, and the answer is kept for the site. Shares are never asked for.
    bool AgreeToFolder(HWND owner, const std::wstring& folder) const;

private:
    PageSite m_site = PageSite::LocalProgram();
    std::vector<std::wstring> m_files;
    std::vector<std::wstring> m_folders;
    std::vector<std::wstring> m_saved;
};
