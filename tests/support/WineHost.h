// A Windows program of the rig, such as kxhost, run under the rig's Wine. It tells its stages on standard output, as
// lines "@host STAGE", the first from its own code before it loads anything. So a host that never reached its code
// (Wine stalled or failed as it started) is told from one that reached it and then went silent:
// - the first is started once more, in a rig whose Wine was ended and booted anew, and the log says why;
// - the second fails the test at once, with its stage, the last lines of its output and every thread of the rig's
//   processes.
// While a host is silent, or busy for long with what it was asked, the rig's state is put into the test's log early,
// so that a test that runs out of time is still read after the fact.
#pragma once

#include "support/Process.h"
#include "support/Wait.h"

#include <memory>
#include <vector>

namespace test {

struct HostLimits {
    // For the first line, and for each line after it.
    std::chrono::milliseconds start = kPatience;
    std::chrono::milliseconds silence = kPatience;
    // The silence, or the time spent on one activity, after which the rig's state is logged, well before the test's
    // own time runs out.
    std::chrono::milliseconds watchdog = 40s;
};

class WineHost {
public:
    // PROGRAM and its arguments are native paths and words, as "wine" takes them.
    WineHost(const std::string& program, const std::vector<std::string>& arguments, HostLimits limits = {});
    ~WineHost();
    WineHost(const WineHost&) = delete;
    WineHost& operator=(const WineHost&) = delete;

    // The next line that is not a stage. Throws, with all that is known of the host, when it ends or stays silent.
    std::string ReadLine();
    // The last stage the host told.
    const std::string& Stage() const { return m_stage; }
    // What the host was asked to do last, for the failures; the lines read from now on are its answer.
    void SetActivity(const std::string& activity);
    // From the next line on, as a host that is ready may be held to a shorter silence than one that starts.
    void SetLimits(const HostLimits& limits) { m_limits = limits; }

    void WriteLine(const std::string& line) { m_process->WriteLine(line); }
    std::string Output() const { return m_process->Output(); }
    std::string Errors() const { return m_process->Errors(); }
    std::optional<int> Status() const { return m_process->Status(); }
    int Id() const { return m_process->Id(); }
    void Signal(const std::string& name) const { m_process->Signal(name); }
    void Kill() const { m_process->Kill(); }

private:
    // Empty when the host reached its own code; else why not.
    std::string Start();
    std::optional<std::string> AwaitLine(std::chrono::milliseconds limit);
    void WatchActivity();
    std::string Failure(const std::string& what) const;

    const std::string m_command;
    HostLimits m_limits;
    std::unique_ptr<Process> m_process;
    std::string m_stage;
    std::string m_activity;
    std::chrono::steady_clock::time_point m_activitySince;
    bool m_isActivityLogged = false;
};

// Every process of the rig's Wine, with each thread's state and kernel wait channel.
std::string RigState();

} // namespace test
