// The folders that the control fills by itself for a site, and where it therefore writes without asking.
#pragma once

#include "plugin/storage/PageSite.h"

#include <string>
#include <vector>

// The site's folder of each type of Config.ini (its default, or the one that it set if the user agreed to it) and the
// smart-snapshot folders that its panels were given, as they are written: not resolved, and perhaps not there yet.
std::vector<std::wstring> KXOwnFolders(const PageSite& site);

// The folder of faces that a video panel of the site saves its captures under, once the user has agreed to it; the
// folders of the other kinds are derived from it. For this process.
void KXAddSmartSnapshotFolder(const PageSite& site, const std::string& faceFolder);
// The face folder and those derived from it.
std::vector<std::wstring> KXSmartSnapshotFolders(const std::string& faceFolder);
