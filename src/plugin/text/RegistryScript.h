// The scripts that say what registration writes below HKEY_CLASSES_ROOT:
//     HKCR { NoRemove CLSID { ForceRemove Name = s 'default value' { val Other = s '%REPLACED%' } } }
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RegistryKey {
    enum class Removal {
        Normal, // removed by unregistration
        Never,
        Forced, // also removed before registration writes it
    };

    std::wstring name;
    Removal removal = Removal::Normal;
    std::map<std::wstring, std::wstring> values; // the default value's name is empty
    std::vector<RegistryKey> children;
};

// Names without their percent signs.
using RegistryReplacements = std::map<std::wstring, std::wstring>;

// The keys directly below the root. Nothing for a faulty script or an unknown replacement.
std::optional<std::vector<RegistryKey>> ParseRegistryScript(std::wstring_view script,
                                                            const RegistryReplacements& replacements);
