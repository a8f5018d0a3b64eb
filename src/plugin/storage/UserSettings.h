// The user's Config.ini, and the local file URLs that follow from it. Folder types are those of FolderType.
#pragma once

#include "plugin/text/LocalFileUrl.h"

// Below LocalLow, where a browser in protected mode may still write. With its closing backslash; it may not exist yet.
std::wstring KXGetUserDataDir();

// With a closing backslash; empty for an unknown type.
std::wstring KXReadFolderPath(int type);
// False for an unknown type, for a text that is too long or more than a folder, and when the file cannot be written.
bool KXWriteFolderPath(int type, const std::wstring& folder);
// Whether a folder has been stored for the type.
bool CheckCustomFolder(int type);

int KXReadRecordSize();
bool KXWriteRecordSize(int size);

// Nothing for an unknown format or folder type, and for writing into a folder that the write check refuses.
std::optional<std::string> KXBuildLocalFileUrl(const LocalFileRequest& request);
