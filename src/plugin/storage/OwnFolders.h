// The folders that the control fills by itself, and that a page may therefore read back from.
#pragma once

#include <string>
#include <vector>

// The folders of Config.ini, the data folder beside it, the pictures installed with the control and the smart-snapshot
// folders that any panel of this process was given, as they are written: not resolved, and perhaps not there yet.
// Never the temporary folder, which every program shares.
std::vector<std::wstring> KXOwnFolders();

// The folder of faces that a video panel saves its captures under; the folders of the other kinds are derived from it.
void KXAddSmartSnapshotFolder(const std::string& faceFolder);
