/*
 * Finds processes by walking the numbered folders of /proc and keeping those whose command line
 * and WINEPREFIX both pass. RigProcesses narrows this to the prefix in the tests' own environment,
 * and RigServer narrows that to the one process that runs the file WINESERVER names. Nothing is
 * kept between calls, so each result is a snapshot.
 */
#include "rig/wine/Processes.h"

#include "support/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <stdexcept>

namespace test {
namespace {

// The equals sign belongs to the name, so that a longer variable name that begins alike does not
// match.
const std::string kPrefixVariable = "WINEPREFIX=";

std::string Variable(const std::string& environment, const std::string& name)
{
    // Entries end in a null character. In "A=1\0WINEPREFIX=/p\0" the first ends at 3, so the
    // second starts at 4; its value starts at 4 + 11 = 15 and ends at 17, which gives "/p".
    for (size_t at = 0; at < environment.size();) {
        const size_t end = std::min(environment.find('\0', at), environment.size());
        if (environment.compare(at, name.size(), name) == 0)
            return environment.substr(at + name.size(), end - at - name.size());
        at = end + 1;
    }
    return "";
}

char StateIn(const std::string& stat)
{
    // The name, in brackets, may hold anything; the state follows the last bracket.
    const size_t at = stat.rfind(") ");
    return at == stat.npos || at + 2 >= stat.size() ? '?' : stat[at + 2];
}

std::string RigVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        throw std::runtime_error(std::string("these tests run inside scripts/rig, which sets ") + name);
    return value;
}

} // namespace

std::vector<ProcessInfo> ProcessesWhosePrefix(const std::function<bool(const std::string&)>& matches,
                                              const std::string& commandPart)
{
    std::vector<ProcessInfo> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string folder = entry.path().string() + "/";
        const std::string name = entry.path().filename().string();
        // Skips entries such as /proc/self, and leaves only digits for stoi.
        if (name.find_first_not_of("0123456789") != name.npos)
            continue;
        // The command line first, as it is the shorter.
        ProcessInfo process{.id = std::stoi(name), .commandLine = ReadText(folder + "cmdline")};
        if (process.commandLine.find(commandPart) == std::string::npos)
            continue;
        const std::string prefix = Variable(ReadText(folder + "environ"), kPrefixVariable);
        if (prefix.empty() || !matches(prefix))
            continue;
        process.state = StateIn(ReadText(folder + "stat"));
        if (process.state == 'Z' || process.state == '?')
            continue;
        std::replace(process.commandLine.begin(), process.commandLine.end(), '\0', ' ');
        std::error_code error;
        // With an error code this does not throw: a process whose link cannot be read stays in the
        // list with an empty program.
        process.program = std::filesystem::read_symlink(folder + "exe", error).string();
        found.push_back(std::move(process));
    }
    return found;
}

std::vector<ProcessInfo> RigProcesses()
{
    const std::string ours = RigVariable("WINEPREFIX");
    return ProcessesWhosePrefix([&](const std::string& prefix) { return prefix == ours; });
}

int RigServer()
{
    // The kernel's exe link names the resolved file, so the variable's path must be resolved too
    // before the two can be equal.
    const std::string server = std::filesystem::canonical(RigVariable("WINESERVER")).string();
    std::vector<int> found;
    for (const ProcessInfo& process : RigProcesses()) {
        if (process.program == server)
            found.push_back(process.id);
    }
    if (found.size() != 1)
        throw std::runtime_error("the rig has " + std::to_string(found.size()) + " wineservers");
    return found.front();
}

void SendSignal(int id, int signal)
{
    if (kill(id, signal) != 0)
        throw std::runtime_error("cannot signal process " + std::to_string(id));
}

} // namespace test
