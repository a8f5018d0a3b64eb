// The folders where Windows, or a program that the user trusts, runs or loads what it finds. No page may place a
// file there, whatever its kind. The control's own folder is one too, but for its logos
// (plugin/storage/WriteCheck.cpp).
#pragma once

#include <span>
#include <string_view>

// The known folder that a place lies in; the storage code asks the shell where it is on this computer.
enum class PlaceRoot {
    None,            // the place is known by its own name alone
    RoamingAppData,  // CSIDL_APPDATA
    LocalAppData,    // CSIDL_LOCAL_APPDATA
    CommonAppData,   // CSIDL_COMMON_APPDATA, for all users
    Documents,       // CSIDL_PERSONAL
    Startup,         // CSIDL_STARTUP, wherever policy has moved it
    CommonStartup,   // CSIDL_COMMON_STARTUP
    Windows,         // CSIDL_WINDOWS
    ProgramFiles,    // CSIDL_PROGRAM_FILES
    ProgramFilesX86, // CSIDL_PROGRAM_FILESX86
    CommonFiles,     // CSIDL_PROGRAM_FILES_COMMON
};

struct RefusedPlace {
    PlaceRoot root;
    // Below the root, with backslashes and no closing one. A place with a path of its own is also found by that
    // path anywhere, as when it is reached through a share.
    std::wstring_view below;
};

std::span<const RefusedPlace> RefusedPlaces();
