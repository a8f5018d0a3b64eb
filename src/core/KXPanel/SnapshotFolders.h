#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where the pictures of smart snapshots are saved. Each ends in a backslash.
struct SnapshotFolders {
    std::string face;
    std::string humanBody;
    std::string licensePlate;
    std::string vehicleShape;

    // The others are siblings of the face folder. None when the path is too long.
    static std::optional<SnapshotFolders> FromFaceFolder(std::string_view folder);
};

// Leaves out the characters that a file name cannot hold.
std::string StripFileNameChars(std::string_view text);
