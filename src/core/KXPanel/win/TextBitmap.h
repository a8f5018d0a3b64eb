// The fonts and the lettering for texts that a device shows over its video. GDI+ must be running.
#pragma once

#include "os/win/Windows.h"

#include <optional>
#include <string>

struct TextBitmapStyle {
    std::string fontName; // ANSI; an unknown one falls back to a plain font
    int size = 0;
    // 1 to 4 put an arrow to the left, up, to the right or down before the text, 11 to 14 after it.
    int direction = 0;
    bool bold = false;
    bool italic = false;
    bool outline = false;
};

// The installed families but for the vertical ones, separated by commas.
std::string GetSystemFonts(HWND window);

// Writes an ANSI text, white with a black edge, to "Text.bmp" in the temporary folder, and gives that file's path.
std::optional<std::string> CreateTextBmp(const std::string& text, const TextBitmapStyle& style);
