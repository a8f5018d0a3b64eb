#include "plugin/com/Module.h"

#include <atomic>

namespace com {
namespace {

constexpr size_t kLongestPath = 32768;

HINSTANCE g_instance = nullptr;
std::atomic<long> g_lockCount = 0;

} // namespace

void SetModuleInstance(HINSTANCE instance)
{
    g_instance = instance;
}

HINSTANCE ModuleInstance()
{
    return g_instance;
}

std::wstring ModulePath()
{
    std::wstring path(kLongestPath, L'\0');
    path.resize(GetModuleFileNameW(g_instance, path.data(), DWORD(path.size())));
    return path;
}

std::wstring ModuleFolder()
{
    const std::wstring path = ModulePath();
    return path.substr(0, path.rfind(L'\\') + 1);
}

HRESULT LoadModuleTypeLibrary(KXPtr<ITypeLib>& library)
{
    return LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, Out(library));
}

void LockModule()
{
    ++g_lockCount;
}

void UnlockModule()
{
    --g_lockCount;
}

bool IsModuleLocked()
{
    return g_lockCount != 0;
}

} // namespace com
