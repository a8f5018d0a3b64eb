#pragma once

#include "os/File.h"

#include <string>

// Stores what a URL or path names in a file that is open for writing, and returns when that is done. Natively only
// paths are understood.
bool KX_FetchToFile(const std::string& source, os::File& file);
// Marks a file as one from the Internet, where the volume keeps such marks, so that Windows asks before it runs it.
void KX_MarkAsFromInternet(const std::string& path);
