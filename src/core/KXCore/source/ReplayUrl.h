#pragma once

#include "kxbase/KXTime.h"

#include <optional>
#include <string>

// The URL at which an RTSP server plays a stretch of a recording. Servers differ, and a word in the recording's URI
// tells which form one expects; nothing for a URI without such a word.
std::optional<std::string> KX_BuildReplayUrl(const std::string& uri, const CKXTime& start, const CKXTime& end);
