/*
 * Loads DLLs and tells two folders apart: ModuleFolder gives that of the binary which contains
 * this code, ProgramFolder that of the process's executable. They differ when this code runs
 * inside a DLL. OverrideProgramFolder replaces just the second, through a global without a lock.
 */
#include "os/Library.h"

#include "os/File.h"
#include "os/win/Windows.h"

namespace os {

namespace {

std::string g_programFolder;

std::string FolderOfModule(HMODULE module)
{
    char path[4 * MAX_PATH];
    // The returned length bounds the path, and a failed call returns 0 and so gives an empty one.
    return FolderOf({path, GetModuleFileNameA(module, path, sizeof path)});
}

} // namespace

bool Library::Open(const std::string& path)
{
    Close();
    // A library given with its folder finds those it needs beside it.
    const bool hasFolder = FindLastSeparator(path) != std::string::npos;
    m_handle = LoadLibraryExA(path.c_str(), nullptr, hasFolder ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
    return IsOpen();
}

void Library::Close()
{
    // The handle is cleared as it is freed, so a second Close does nothing.
    if (IsOpen())
        FreeLibrary(static_cast<HMODULE>(std::exchange(m_handle, nullptr)));
}

void* Library::FindExport(const char* name) const
{
    return IsOpen() ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name)) : nullptr;
}

std::string ModuleFolder()
{
    // Its address lies inside this binary, which is how Windows finds the module. The count of
    // references stays unchanged, so there is nothing to free.
    static const char inThisModule = 0;
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       &inThisModule, &module);
    return FolderOfModule(module);
}

std::string ProgramFolder()
{
    // A null module stands for the executable of the process.
    return g_programFolder.empty() ? FolderOfModule(nullptr) : g_programFolder;
}

void OverrideProgramFolder(std::string folder)
{
    g_programFolder = std::move(folder);
}

int CurrentProcessId()
{
    return int(GetCurrentProcessId());
}

} // namespace os
