#include "plugin/text/RefusedPlaces.h"

#include <array>

namespace {

constexpr std::array kPlaces = {
    // The Startup folders of the user and of all users: Windows runs what they hold at each logon. The name is
    // the same under every profile and in the older "Documents and Settings" layout.
    RefusedPlace{PlaceRoot::Startup, L""},
    RefusedPlace{PlaceRoot::CommonStartup, L""},
    RefusedPlace{PlaceRoot::None, L"Start Menu\\Programs\\Startup"},
    // Excel opens every workbook in a start-up folder when it starts, with its macros; each installation of Office
    // and each user has one of this name.
    RefusedPlace{PlaceRoot::None, L"XLSTART"},
    // Word loads the templates and add-ins of its start-up folder, and the user's templates (Normal.dotm) with
    // their macros.
    RefusedPlace{PlaceRoot::RoamingAppData, L"Microsoft\\Word\\Startup"},
    RefusedPlace{PlaceRoot::RoamingAppData, L"Microsoft\\Templates"},
    // Office's add-ins of the user.
    RefusedPlace{PlaceRoot::RoamingAppData, L"Microsoft\\AddIns"},
    // The shell's templates for new files, of the user and of all users.
    RefusedPlace{PlaceRoot::RoamingAppData, L"Microsoft\\Windows\\Templates"},
    RefusedPlace{PlaceRoot::CommonAppData, L"Microsoft\\Windows\\Templates"},
    // PowerShell runs the profile scripts of these folders whenever it starts.
    RefusedPlace{PlaceRoot::Documents, L"WindowsPowerShell"},
    RefusedPlace{PlaceRoot::Documents, L"PowerShell"},
    // On the user's search path for programs.
    RefusedPlace{PlaceRoot::LocalAppData, L"Microsoft\\WindowsApps"},
    // Windows itself, and the installed programs, which load libraries and settings from their own folders.
    RefusedPlace{PlaceRoot::Windows, L""},
    RefusedPlace{PlaceRoot::ProgramFiles, L""},
    RefusedPlace{PlaceRoot::ProgramFilesX86, L""},
    RefusedPlace{PlaceRoot::CommonFiles, L""},
};

} // namespace

std::span<const RefusedPlace> RefusedPlaces()
{
    return kPlaces;
}
