// What the rest of the test support needs of the platform. Under Wine, native programs are reached through a shell.
#pragma once

#include <chrono>
#include <string>

namespace test::platform {

// Starts a native shell on a script file, and does not wait for it.
void StartShell(const std::string& nativeScriptPath);

// Lets real time pass. Under Wine the thread's windows get their messages meanwhile.
void Idle(std::chrono::milliseconds time);

// The path by which this program opens a native one.
std::string LocalPath(const std::string& nativePath);

// The most memory this process has held at once, in bytes.
size_t PeakMemory();

// The build folder of the native tools (RTSP server, simulated device), given this program's own.
std::string NativeBuildFolder(const std::string& buildFolder);

} // namespace test::platform
