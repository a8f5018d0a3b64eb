// Registration of the DLL's classes and type library.
#pragma once

#include "plugin/com/Ole.h"
#include "plugin/text/RegistryScript.h"

namespace com {

enum class RegistryScope { Machine, User };

// The script is a REGISTRY resource. "%MODULE%" in it is the DLL's path.
HRESULT RegisterScript(int resource, RegistryReplacements replacements, RegistryScope scope);
HRESULT UnregisterScript(int resource, RegistryReplacements replacements, RegistryScope scope);

HRESULT RegisterModuleTypeLibrary(RegistryScope scope);
HRESULT UnregisterModuleTypeLibrary(RegistryScope scope);

} // namespace com
