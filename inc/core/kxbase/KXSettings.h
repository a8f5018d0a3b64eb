// Process-wide settings that folders below the control need.
#pragma once

#include <string>
#include <string_view>

// The key that stands in for empty keys of streams, talk objects and device links: the setting "DefaultKey" under
// "ConfigParam". Setting an empty one brings back the value that devices are shipped with.
std::string KX_GetDefaultKey();
void KX_SetDefaultKey(std::string_view key);
