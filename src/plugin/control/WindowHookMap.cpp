#include "plugin/control/WindowHookMap.h"

namespace {

WNDPROC ReplaceProcedure(HWND window, WNDPROC procedure)
{
    return reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

} // namespace

void CKXWindowHookMap::Hook(HWND window, WNDPROC procedure)
{
    const CKXGuard guard(m_lock);
    const auto [entry, added] = m_hooks.try_emplace(window);
    if (!added)
        return;
    entry->second.previous = ReplaceProcedure(window, procedure);
    if (!entry->second.previous)
        m_hooks.erase(entry);
}

void CKXWindowHookMap::Unhook(HWND window)
{
    const CKXGuard guard(m_lock);
    if (const auto entry = m_hooks.extract(window))
        ReplaceProcedure(window, entry.mapped().previous);
}

WNDPROC CKXWindowHookMap::Find(HWND window) const
{
    const CKXGuard guard(m_lock);
    const auto entry = m_hooks.find(window);
    return entry != m_hooks.end() ? entry->second.previous : nullptr;
}

bool CKXWindowHookMap::IsEmpty() const
{
    const CKXGuard guard(m_lock);
    return m_hooks.empty();
}
