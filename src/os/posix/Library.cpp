/*
 * Loads shared libraries through the dynamic linker and tells in which folder the program lies. A
 * Library holds one handle or none: Open lets go of the old one first, and Close can be called
 * again without effect. A folder given to OverrideProgramFolder is kept in a global without a lock
 * and wins over the folder of the running executable.
 */
#include "os/Library.h"

#include "os/File.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

namespace os {

namespace {

std::string g_programFolder;

} // namespace

bool Library::Open(const std::string& path)
{
    Close();
    // RTLD_NOW makes a library with unresolved functions fail here and not at the first call of
    // one of them.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return IsOpen();
}

void Library::Close()
{
    if (IsOpen())
        dlclose(std::exchange(m_handle, nullptr));
}

void* Library::FindExport(const char* name) const
{
    return IsOpen() ? dlsym(m_handle, name) : nullptr;
}

// Natively this code is always part of a program.
std::string ModuleFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink writes no terminator, so its returned length has to bound the path.
    return length > 0 ? FolderOf({path, size_t(length)}) : std::string();
}

std::string ProgramFolder()
{
    return g_programFolder.empty() ? ModuleFolder() : g_programFolder;
}

void OverrideProgramFolder(std::string folder)
{
    g_programFolder = std::move(folder);
}

int CurrentProcessId()
{
    return getpid();
}

} // namespace os
