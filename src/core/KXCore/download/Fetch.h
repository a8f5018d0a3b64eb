#pragma once

#include <string>

// Stores what a URL or path names in a local file, and returns when that is done. Natively only paths are understood.
// Windows marks the file as one from the Internet.
bool KX_FetchToFile(const std::string& source, const std::string& path);
