// The DLL as COM sees it.
#pragma once

#include "plugin/com/Ole.h"

#include <string>

namespace com {

void SetModuleInstance(HINSTANCE instance);
HINSTANCE ModuleInstance();
std::wstring ModulePath();
// With its closing backslash.
std::wstring ModuleFolder();

// Read from the DLL's resources, so that the control also works where it is not registered.
HRESULT LoadModuleTypeLibrary(KXPtr<ITypeLib>& library);

void LockModule();
void UnlockModule();
bool IsModuleLocked();

// Held by everything whose code may still run: objects, window hooks, threads.
class ModuleLock {
public:
    ModuleLock() { LockModule(); }
    ~ModuleLock() { UnlockModule(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
};

} // namespace com
