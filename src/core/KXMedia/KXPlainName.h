// Names that a device or a URL gives, made fit to be one file's or folder's name and nothing more.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// In the ANSI code page. Separators, stream and wildcard characters, control characters and the dots and blanks that
// Windows would drop from the end become "-", and a device's name gets "_" before it, so the name stays one plain
// component of its folder. Nothing for a name of dots and blanks alone, which would name the folder or its parent.
std::optional<std::string> KX_PlainName(std::string_view text);
