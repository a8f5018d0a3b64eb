#pragma once

#include "os/File.h"

#include <string>

// Stores what a URL or path names in a file that is open for writing, and returns when that is done. Natively only
// paths are understood.
bool KX_FetchToFile(const std::string& source, os::File& file);
