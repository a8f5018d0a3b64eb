/*
 * Starts scripts in the background, reads this process's peak memory and sleeps, by POSIX means.
 * Paths are returned unchanged, as local and native ones are the same here.
 */
#include "support/Platform.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace test::platform {

void StartShell(const std::string& nativeScriptPath)
{
    // A child that kept this program's sockets would hold their connections open.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    // The path is passed as $0 and not pasted into the command, so its characters need no
    // escaping. The & lets sh end while bash runs on.
    const char* arguments[] = {"sh", "-c", "bash \"$0\" &", nativeScriptPath.c_str(), nullptr};
    pid_t shell = 0;
    const int error = posix_spawnp(&shell, "sh", &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start a shell");
    // Reaps sh, which ends at once; the script itself is not waited for.
    waitpid(shell, nullptr, 0);
}

size_t PeakMemory()
{
    // Linux counts ru_maxrss in kilobytes: 2048 means 2,097,152 bytes.
    constexpr size_t kBytesPerUnit = 1024;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return size_t(usage.ru_maxrss) * kBytesPerUnit;
}

void Idle(std::chrono::milliseconds time)
{
    std::this_thread::sleep_for(time);
}

std::string LocalPath(const std::string& nativePath)
{
    return nativePath;
}

std::string NativeBuildFolder(const std::string& buildFolder)
{
    return buildFolder;
}

} // namespace test::platform
