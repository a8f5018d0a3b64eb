// The processes of a Wine prefix, as the kernel shows them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace test {

struct ProcessInfo {
    int id = 0;
    std::string commandLine;
    // What it runs, through all links.
    std::string program;
    // As in /proc: R, S, D, T, Z and the like.
    char state = '?';
};

// Those, zombies aside, whose environment's WINEPREFIX passes the test, and whose command line holds the part.
std::vector<ProcessInfo> ProcessesWhosePrefix(const std::function<bool(const std::string&)>& matches,
                                              const std::string& commandPart = "");
// Of the prefix of this rig.
std::vector<ProcessInfo> RigProcesses();
// This rig's wineserver; throws when there is none, or more than one.
int RigServer();

void SendSignal(int id, int signal);

} // namespace test
