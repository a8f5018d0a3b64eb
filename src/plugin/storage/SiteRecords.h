// What the control keeps for each site, per Windows user, in a folder of the site's own below the user's data folder
// that no page may write to: the user's answers about folders, and the files that the control wrote for the site.
#pragma once

#include "plugin/storage/PageSite.h"

#include <optional>
#include <string>
#include <vector>

// With its closing backslash; it may not exist yet.
std::wstring KXSiteDataDir(const PageSite& site);

// The answer that the user gave for a folder or one above it, the nearest one counting: nothing when never asked.
std::optional<bool> KXFolderAnswer(const PageSite& site, const std::wstring& folder);
// Folders are stored as they are resolved, with their closing backslash. Later answers count over earlier ones.
void KXRecordFolderAnswer(const PageSite& site, const std::wstring& folder, bool agreed);
// Those that the user chose in a dialog or agreed to, and did not refuse later.
std::vector<std::wstring> KXAgreedFolders(const PageSite& site);

// The record of written files holds at most this many. When it is full, it forgets first the files that are gone,
// then the oldest.
inline constexpr size_t kMostWrittenFiles = 10'000;

// Each file as it is resolved. The record survives restarts, and every process of the user shares it. A record that
// a write left torn, or a line that names no file, counts for nothing.
void KXRecordWrittenFile(const PageSite& site, const std::wstring& file);
bool KXWasWrittenFor(const PageSite& site, const std::wstring& file);
std::vector<std::wstring> KXWrittenFiles(const PageSite& site);
