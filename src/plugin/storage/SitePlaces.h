// Where the control may write for a site: its own folders, and those that the user chose or agreed to for it. The
// write check (plugin/storage/WriteCheck.h) stands behind these rules as a second fence.
#pragma once

#include "kxbase/KXWriteGate.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/PageSite.h"

#include <optional>
#include <string>
#include <vector>

// Whether a path is reached without the network: neither a share nor a drive that stands for one. Nothing is
// opened, so that a page's path cannot make Windows send the user's credentials to a server.
bool KXIsLocalPath(const std::wstring& path);

// The site's own folders and the agreed ones.
std::vector<std::wstring> KXSiteWriteFolders(const PageSite& site);
// The site's own folder for a kind of file that a writer names itself, such as a logo or a device's file; with its
// closing backslash, and perhaps not there yet.
std::wstring KXSiteFolderFor(const PageSite& site, KXFileKind kind);

// Whether the folder passes the write check and lies, as written and as resolved, in a folder where the site writes.
// A share counts only once the user has chosen it.
bool KXMayWriteInFolder(const PageSite& site, const std::wstring& folder);
// The same for a file of the kind.
bool KXMayWriteFile(const PageSite& site, const std::wstring& path, KXFileKind kind);
// Makes the folder with its parents, each checked by the path of its handle after it is made. False, and nothing
// left that it made, when one of them lies where the site may not write.
bool KXCreateSiteFolder(const PageSite& site, const std::wstring& folder);

// The path that an open handle really names, in the "X:\..." or "\\server\share\..." form; empty when unknown.
std::wstring KXFinalPathOf(HANDLE file);

// The check of the engine's writers, which do not know whose file they make: the file must be one that a site of
// this process may write; a file that is there already only if the control made it for the site. Gives the path to
// open, with its links resolved as they were checked. It records nothing, as the file may never be made.
std::optional<std::string> KXMayEngineWrite(const std::string& ansiPath, KXFileKind kind);
// The engine's writers open their files through this, which checks the file as KXMayEngineWrite does, opens it by
// the path as checked and judges the open handle's path again before it empties or writes a byte. Only then is the
// file recorded as written for each site that may write it.
int KXOpenEngineFile(os::File& file, const std::string& ansiPath, KXFileKind kind);
// Records a finished file under the name that it has just taken, for the sites that could make it there.
void KXNameEngineFile(const std::string& ansiPath, KXFileKind kind, bool replaced);
// Makes the folders of an engine's file for a site in whose folders they lie, each checked by its handle.
bool KXMakeEngineFolders(const std::string& ansiFolder);
// Makes the engine check, open and make folders through these before it makes any file.
void KXInstallWriteCheck();

// Every site of this process, for the engine's writers, which do not know whose file they make.
void KXAddProcessSite(const PageSite& site);
std::vector<PageSite> KXProcessSites();
