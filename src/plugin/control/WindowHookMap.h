#pragma once

#include "kxbase/KXMutex.h"
#include "plugin/com/Module.h"

#include <map>

// The windows whose procedure has been replaced, and the procedures that they had. Any thread may use it.
class CKXWindowHookMap {
public:
    // Leaves a hooked window alone, and one that cannot be hooked, such as another process's.
    void Hook(HWND window, WNDPROC procedure);
    void Unhook(HWND window);
    // Null for a window that is not hooked.
    WNDPROC Find(HWND window) const;
    bool IsEmpty() const;

private:
    struct Entry {
        WNDPROC previous = nullptr;
        com::ModuleLock moduleLock;
    };

    mutable CKXMutex m_lock;
    std::map<HWND, Entry> m_hooks;
};
