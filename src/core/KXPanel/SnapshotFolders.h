#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class SmartKind : int;

// Where the pictures of smart snapshots are saved. Each ends in a backslash, or is empty and saves nothing.
struct SnapshotFolders {
    std::string face;
    std::string humanBody;
    std::string licensePlate;
    std::string vehicleShape;

    const std::string& For(SmartKind kind) const;

    // The others are siblings of the face folder. None when the path is too long.
    static std::optional<SnapshotFolders> FromFaceFolder(std::string_view folder);
};

// Leaves out the characters that a file name cannot hold. The text is in the ANSI code page.
std::string StripFileNameChars(std::string_view text);
