/*
 * Starts native scripts from a Windows program under Wine, reads its peak working set, and waits
 * while it keeps the thread's windows alive. Paths are translated between the two worlds.
 */
#include "support/Platform.h"

#include "support/Folders.h"

#include <windows.h>

#include <psapi.h>

#include <stdexcept>

namespace test::platform {

void StartShell(const std::string& nativeScriptPath)
{
    // Wine starts a native program like any other, but gives no handle to wait on.
    std::string commandLine = "bash \"" + nativeScriptPath + "\"";
    STARTUPINFOA startup{.cb = sizeof(startup)};
    PROCESS_INFORMATION process{};
    if (!CreateProcessA("Z:\\bin\\bash", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        throw std::runtime_error("cannot start a shell");
}

size_t PeakMemory()
{
    PROCESS_MEMORY_COUNTERS counters{.cb = sizeof(counters)};
    // 0 stands for a count that could not be read.
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? counters.PeakWorkingSetSize : 0;
}

void Idle(std::chrono::milliseconds time)
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + time;
    // The body runs before the time is checked, so even a wait of zero handles the messages that
    // are queued.
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Rounded up: a rest of 0.4 ms cut down to 0 would make the loop spin until the end.
        const auto left = std::max(ceil<milliseconds>(end - steady_clock::now()), 0ms);
        // Returns early when a message arrives; the loop then handles it and waits for the rest.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
    } while (steady_clock::now() < end);
}

std::string LocalPath(const std::string& nativePath)
{
    return WinePath(nativePath);
}

std::string NativeBuildFolder(const std::string& buildFolder)
{
    return buildFolder + "/../linux-asan";
}

} // namespace test::platform
