/*
 * Runs a program under Wine as a child process and reads its standard output line by line, keeping
 * the stage lines to itself. The constructor tries the start at most twice, with a reboot of the
 * rig's Wine in between; after that ReadLine hands out the lines. Both read through AwaitLine,
 * which logs the rig's state when a silence outlasts the watchdog. Stage and activity do not steer
 * anything but the wording and timing of these reports.
 */
#include "support/WineHost.h"

#include "support/Text.h"

#include <atomic>
#include <iostream>

namespace test {
namespace {

constexpr std::string_view kStageMark = "@host ";
constexpr size_t kShownLines = 20;

// Hosts that have reached their code: a new boot of the rig's Wine would end them.
std::atomic<int> g_runningHosts = 0;

// Walks back from the end to the 21st line break. When the text ends in a line break, that one is
// the first counted, so 20 whole lines follow the place where the walk stops.
std::string LastLines(const std::string& text)
{
    size_t at = text.size();
    for (size_t lines = 0; at > 0 && lines <= kShownLines; --at)
        lines += text[at - 1] == '\n';
    const std::string shown = text.substr(at);
    return shown.empty() ? "(nothing)\n" : shown.ends_with('\n') ? shown : shown + '\n';
}

std::string RigWine(const std::string& command)
{
    return SourcePath("scripts/rig-wine") + " " + command;
}

} // namespace

std::string RigState()
{
    // The script's status is not looked at: if it fails, what it wrote takes the place of the
    // state in the message.
    const RunResult state = TryRun(RigWine("state"));
    return state.output + state.errors;
}

WineHost::WineHost(const std::string& program, const std::vector<std::string>& arguments, HostLimits limits)
    : m_command("exec wine " + Quote(program) +
                [&] {
                    std::string words;
                    for (const std::string& argument : arguments)
                        words += " " + Quote(argument);
                    return words;
                }()),
      m_limits(limits)
{
    std::string failure = Start();
    if (!failure.empty() && g_runningHosts > 0)
        throw std::runtime_error("the host " + failure + ". It is not started again, as a new boot of the rig's Wine " +
                                 "would end the test's other hosts. The rig's state:\n" + RigState());
    if (!failure.empty()) {
        std::cerr << "The host " << failure << ". The rig's Wine is ended and booted anew, and the host starts "
                  << "once more. The rig's state was:\n"
                  << RigState();
        // The failed process is let go before the reboot; Start then makes a new one from the same
        // command.
        m_process.reset();
        Run(RigWine("reboot"));
        failure = Start();
    }
    if (!failure.empty())
        throw std::runtime_error("the host " + failure + ", also once more in a new boot of the rig's Wine. " +
                                 "The rig's state:\n" + RigState());
    // Counted last, as a constructor that throws runs no destructor, and an earlier count would
    // never be taken back.
    ++g_runningHosts;
}

WineHost::~WineHost()
{
    --g_runningHosts;
}

std::string WineHost::Start()
{
    m_process = std::make_unique<Process>(m_command);
    m_stage.clear();
    const auto end = std::chrono::steady_clock::now() + m_limits.start;
    for (;;) {
        // The deadline is fixed before the loop, so lines that come before the first stage are
        // dropped and do not extend it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // A rest below zero becomes 0 ms, for which AwaitLine still makes one try.
        const std::optional<std::string> line = AwaitLine(std::max(left, 0ms));
        if (!line)
            break;
        if (line->starts_with(kStageMark)) {
            m_stage = line->substr(kStageMark.size());
            return "";
        }
    }
    const std::optional<int> status = Status();
    const std::string errors = Errors();
    return "never reached its own code: it " +
           (status ? "ended with status " + std::to_string(*status) : "was silent for " + Seconds(m_limits.start)) +
           " before its first line" + (errors.empty() ? "" : ", and wrote to its standard error:\n" + errors);
}

std::optional<std::string> WineHost::AwaitLine(std::chrono::milliseconds limit)
{
    std::optional<std::string> line;
    const auto answered = [&] {
        // The end is asked for before the read. The other way round, a host could write its last
        // line and end between the two, and the line would be missed.
        const bool ended = Status().has_value();
        line = m_process->TryReadLine();
        return line || ended;
    };
    // With a limit of 60 s and a watchdog of 40 s, the state is logged after 40 s and the host
    // gets 20 s more. A limit up to the watchdog is waited out without a log.
    const std::chrono::milliseconds watched = std::min(limit, m_limits.watchdog);
    if (!WaitFor(answered, watched) && limit > watched) {
        std::cerr << Failure("has been silent for " + Seconds(watched)) << "It is waited for "
                  << Seconds(limit - watched) << " more.\n";
        (void)WaitFor(answered, limit - watched);
    }
    return line;
}

// Restarts the clock and allows one new report. An empty activity turns WatchActivity off.
void WineHost::SetActivity(const std::string& activity)
{
    m_activity = activity;
    m_activitySince = std::chrono::steady_clock::now();
    m_isActivityLogged = false;
}

// A host that writes as it goes is not silent, yet a test that waits for its answer may still run out of time.
void WineHost::WatchActivity()
{
    const auto busy = std::chrono::steady_clock::now() - m_activitySince;
    if (m_activity.empty() || m_isActivityLogged || busy < m_limits.watchdog)
        return;
    m_isActivityLogged = true;
    std::cerr << Failure("has not answered for " + Seconds(busy)) << "It is waited for as long as it writes.\n";
}

std::string WineHost::ReadLine()
{
    for (;;) {
        // Looked at before each line, because the watchdog in AwaitLine starts anew with each
        // line, and so does the limit of silence.
        WatchActivity();
        const std::optional<std::string> line = AwaitLine(m_limits.silence);
        if (!line) {
            const std::optional<int> status = Status();
            throw std::runtime_error(Failure(status ? "ended with status " + std::to_string(*status)
                                                    : "has been silent for " + Seconds(m_limits.silence)));
        }
        if (!line->starts_with(kStageMark))
            return *line;
        m_stage = line->substr(kStageMark.size());
    }
}

std::string WineHost::Failure(const std::string& what) const
{
    // The stage is put into a sentence, so it must read on from "it": "@host loaded the page"
    // gives "after it told that it loaded the page".
    const std::string told = m_stage.empty() ? " before its first line" : " after it told that it " + m_stage;
    return "the host (process " + std::to_string(Id()) + ") " + what + told +
           (m_activity.empty() ? "" : ", while it ran: " + m_activity) + ". Its standard output ends:\n" +
           LastLines(Output()) + "Its standard error ends:\n" + LastLines(Errors()) + "The rig's state:\n" + RigState();
}

} // namespace test
