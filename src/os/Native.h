// What win/ and posix/ give to the portable files of this folder, and to nobody else.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace os::native {

uint64_t TickUs();
int64_t UnixTimeMs();
void Sleep(int milliseconds);

bool IsSeparator(char character);
bool MakeFolder(const std::string& path);
std::optional<uint64_t> FreeSpace(const std::string& folder);

} // namespace os::native

namespace os {

// How long a wait that began at the tick may sleep before it looks at the clock again; 0 when its time is up.
int NextSleepMs(uint64_t startUs, int milliseconds);

} // namespace os
