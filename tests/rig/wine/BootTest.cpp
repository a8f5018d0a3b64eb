// A rig of the same DLL inside this one, whose boot is made to hang: its services.exe is stopped from outside, by pid,
// as a service's fork that hangs inside the emulator holds it.
#include "rig/wine/Processes.h"
#include "support/Process.h"
#include "support/Text.h"
#include "support/Wait.h"

#include <gmock/gmock.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

using namespace test;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr std::string_view kServices = "\\services.exe";
constexpr std::string_view kPersistentServer = "wineserver --persistent";
constexpr std::string_view kHosted = "hosted";

enum class Release { Never, OnceTold };

struct Stall {
    const char* name;
    // How many boots find their services.exe stopped.
    int stoppedBoots;
    Release release;
};

// The boot's time limit: well beyond a boot's own time on a busy machine, so that only a stopped boot exceeds it.
int BootSeconds()
{
    constexpr int kEmulated = 40;
    constexpr int kNative = 30;
    return std::string(std::getenv("TALMORA_PRESET")) == "win32" ? kEmulated : kNative;
}

// Its scratch folder, and so its prefix, is in a folder of the test's own, by which its processes are known.
class InnerRig {
public:
    // The command is a shell's.
    explicit InnerRig(const std::string& command = "wine cmd /c echo " + std::string(kHosted))
        : m_rig("TMPDIR=" + Quote(m_folder.Path()) + " TALMORA_BOOT_SECONDS=" + std::to_string(BootSeconds()) +
                " exec " + Quote(SourcePath("scripts/rig")) + " " + std::getenv("TALMORA_PRESET") + " bash -c " +
                Quote(command))
    {
    }
    // Whatever a failed test left stopped ends with it.
    ~InnerRig()
    {
        for (const ProcessInfo& process : Processes())
            kill(process.id, SIGKILL);
    }

    std::vector<ProcessInfo> Processes(const std::string& commandPart = "") const
    {
        const std::string below = m_folder.Path() + "/";
        return ProcessesWhosePrefix([&](const std::string& prefix) { return prefix.starts_with(below); }, commandPart);
    }

    // Stops by pid a services.exe that is not among those already stopped, while the boot waits for it. The boot may
    // be quicker than a look at all processes, so once the prefix's wineserver is found, it runs in short steps
    // between looks until services.exe is there. Nothing when the rig ended first.
    std::optional<int> StopNewServices(const std::vector<int>& stopped) const
    {
        constexpr auto kStep = 2ms;
        std::optional<int> server;
        std::optional<int> services;
        const bool found = WaitFor(
            [&] {
                for (const ProcessInfo& process : Processes()) {
                    const bool isNew = std::find(stopped.begin(), stopped.end(), process.id) == stopped.end();
                    if (isNew && process.commandLine.find(kServices) != std::string::npos)
                        services = process.id;
                    if (!server && process.commandLine.find(kPersistentServer) != std::string::npos &&
                        kill(process.id, SIGSTOP) == 0)
                        server = process.id;
                }
                if (services)
                    kill(*services, SIGSTOP);
                if (server) {
                    kill(*server, SIGCONT);
                    if (!services) {
                        std::this_thread::sleep_for(kStep);
                        kill(*server, SIGSTOP);
                    }
                }
                return services.has_value() || m_rig.Status().has_value();
            },
            2 * kPatience);
        if (server)
            kill(*server, SIGCONT);
        return found ? services : std::nullopt;
    }

    Process& Rig() { return m_rig; }

private:
    TempFolder m_folder;
    Process m_rig;
};

class Boot : public testing::TestWithParam<Stall> {};

// Runs the rig with its services.exe stopped in that many boots, and waits for its end: the pids stopped.
std::vector<int> StallBoots(InnerRig& inner, const Stall& stall)
{
    std::vector<int> stopped;
    for (int boot = 0; boot < stall.stoppedBoots; ++boot) {
        const std::optional<int> services = inner.StopNewServices(stopped);
        if (!services)
            break;
        stopped.push_back(*services);
    }
    if (stall.release == Release::OnceTold && !stopped.empty()) {
        EXPECT_TRUE(WaitFor(
            [&] {
                return inner.Rig().Errors().find("every process of the prefix ends") != std::string::npos ||
                       inner.Rig().Status();
            },
            2 * kPatience));
        kill(stopped.front(), SIGCONT);
    }
    inner.Rig().Wait();
    return stopped;
}

TEST_P(Boot, ThatHangsIsToldEndedAndMadeOnceMoreAndLeavesNoProcess)
{
    // On a busy machine services.exe may have done its part of the boot before the test's look finds it: the boot
    // then ends in its own time, which is no stall, and the rig rightly tells nothing. Only that is tried again.
    constexpr int kAttempts = 5;
    const Stall stall = GetParam();
    std::optional<InnerRig> rig;
    std::vector<int> stopped;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        stopped = StallBoots(rig.emplace(), stall);
        const bool hasBooted = rig->Rig().Status() == 0 && rig->Rig().Output().find(kHosted) != std::string::npos;
        if (!hasBooted || CountOf(rig->Rig().Errors(), "did not boot within") >= size_t(stall.stoppedBoots))
            break;
        std::printf("attempt %d: the boot went past services.exe before it was stopped, and ended in time\n", attempt);
    }
    InnerRig& inner = *rig;
    ASSERT_EQ(int(stopped.size()), stall.stoppedBoots) << inner.Rig().Errors();
    const int status = inner.Rig().Wait();
    const std::string errors = inner.Rig().Errors();

    // Told with the stopped process, its threads and what they wait on, the kernel's own name for a stop.
    EXPECT_THAT(errors, HasSubstr("did not boot within " + std::to_string(BootSeconds()) + " s"));
    EXPECT_THAT(errors, HasSubstr("process " + std::to_string(stopped.front()) + ": "));
    EXPECT_THAT(errors, HasSubstr("thread " + std::to_string(stopped.front()) + " T do_signal_stop"));
    if (stall.stoppedBoots == 1) {
        EXPECT_EQ(status, 0) << errors;
        EXPECT_THAT(inner.Rig().Output(), HasSubstr(kHosted));
        EXPECT_THAT(errors, Not(HasSubstr("a second time")));
    } else {
        EXPECT_NE(status, 0);
        EXPECT_THAT(inner.Rig().Output(), Not(HasSubstr(kHosted)));
        EXPECT_THAT(errors, HasSubstr("did not boot within " + std::to_string(BootSeconds()) + " s a second time"));
        EXPECT_THAT(errors, HasSubstr("error: Wine did not boot twice"));
    }
    // The rig's guard, which is no Wine program, goes within a second of the rig.
    std::vector<ProcessInfo> left;
    EXPECT_TRUE(WaitFor([&] { return (left = inner.Processes()).empty(); }, 5s))
        << left.size() << " processes left, the first " << left.front().id << ": " << left.front().commandLine;
}

// Programs of the prefix that the rig's wineserver does not serve, in a session of their own with init for their
// parent, as a fork that hangs before its exec is: here a second wineserver of the prefix, which a program that looks
// for the server in another socket folder starts, and the programs that it serves. "wineserver --kill" reaches none of
// them, and the rig ends them by their pids.
TEST(Rig, EndsTheProcessesOfItsPrefixThatItsWineserverDoesNotServe)
{
    const TempFolder signals;
    const std::string go = signals.Path("go");
    const std::string astray = "(TMPDIR=$(mktemp -d) setsid wine ping -n 3600 127.0.0.1 </dev/null >/dev/null 2>&1 &)";
    InnerRig inner("wine cmd /c echo " + std::string(kHosted) + " && " + astray + " && until test -e " + Quote(go) +
                   "; do sleep 0.1; done");
    ASSERT_TRUE(WaitFor([&] { return inner.Rig().Output().find(kHosted) != std::string::npos; }, 2 * kPatience))
        << inner.Rig().Errors();
    ASSERT_TRUE(WaitFor([&] { return !inner.Processes("ping").empty(); }, 2 * kPatience));
    WriteText(go, "");

    EXPECT_EQ(inner.Rig().Wait(), 0) << inner.Rig().Errors();
    std::vector<ProcessInfo> left;
    EXPECT_TRUE(WaitFor([&] { return (left = inner.Processes()).empty(); }, 5s))
        << left.size() << " processes left, the first " << left.front().id << ": " << left.front().commandLine;
}

INSTANTIATE_TEST_SUITE_P(Stalls, Boot,
                         testing::Values(Stall{"StoppedForGood", 1, Release::Never},
                                         Stall{"ReleasedOnceTold", 1, Release::OnceTold},
                                         Stall{"StoppedInBothBoots", 2, Release::Never}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
