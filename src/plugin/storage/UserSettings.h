// The user's Config.ini, and the local file URLs that follow from it. Folder types are those of FolderType.
// Each site has its own settings; what the user's Config.ini holds serves every site that has set none, each in a
// folder of its own below it.
#pragma once

#include "plugin/storage/PageSite.h"
#include "plugin/text/LocalFileUrl.h"

// Below LocalLow, where a browser in protected mode may still write. With its closing backslash; it may not exist yet.
std::wstring KXGetUserDataDir();

// With a closing backslash; empty for an unknown type.
std::wstring KXReadFolderPath(const PageSite& site, int type);
// The folder that the type has when the site has set none: the default's subfolder for the site.
std::wstring KXDefaultFolderPath(const PageSite& site, int type);
// False for an unknown type, for a text that is too long or more than a folder, and when the file cannot be written.
// An empty folder returns the type to its default.
bool KXWriteFolderPath(const PageSite& site, int type, const std::wstring& folder);
// Whether the site has stored a folder for the type.
bool CheckCustomFolder(const PageSite& site, int type);

int KXReadRecordSize(const PageSite& site);
bool KXWriteRecordSize(const PageSite& site, int size);

// Nothing for an unknown format or folder type, and for writing into a folder where the site may not write.
std::optional<std::string> KXBuildLocalFileUrl(const PageSite& site, const LocalFileRequest& request);
