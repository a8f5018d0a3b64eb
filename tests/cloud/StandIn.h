// What the stand-ins for the two cloud libraries share. CloudService.h is the test's side of them.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#ifdef _WIN32
#define STAND_IN_EXPORT extern "C" __declspec(dllexport)
#else
#define STAND_IN_EXPORT extern "C"
#endif

namespace standin {

// The number that the test has last set under this name.
int Setting(const char* name, int fallback);

void LogLine(const std::string& line);

template <class... Arguments>
void Log(const char* call, const Arguments&... arguments)
{
    std::ostringstream line;
    line << call;
    ((line << ' ' << arguments), ...);
    LogLine(line.str());
}

// Forwards a new local port to the setting "target". Waits while "hold" is set, and fails with "refusal".
int AddPort(uint32_t* port);
// These also cut the connections.
void DelPort(uint16_t port);
void DelAllPorts();

} // namespace standin
