// The rig lifts the threads that carry Windows' sound above a busy machine, and none of the programs' own.
#include "support/Folders.h"
#include "support/Process.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

using namespace test;

namespace {

// The nice level that the rig gives the sound's threads.
constexpr int kSoundNice = -11;
constexpr int kNiceField = 16;

std::optional<int> NiceOf(int process, int thread)
{
    const std::string stat = ReadText("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) + "/stat");
    const size_t at = stat.rfind(") ");
    if (at == stat.npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(at + 2));
    std::string field;
    for (int index = 0; index <= kNiceField && fields >> field; ++index)
        ;
    return fields ? std::optional(std::stoi(field)) : std::nullopt;
}

// A tree laid out as the rig's Wine, whose one program is the stand-in, and a prefix for it.
class FakeWine {
public:
    FakeWine()
    {
        std::filesystem::create_directories(m_folder.Path("tree/bin"));
        std::filesystem::create_directories(m_folder.Path("prefix"));
        // The lifter knows the programs of the tree by what they run, through all links: a copy, not a link.
        std::filesystem::copy_file(ToolPath("SoundThreadsStandIn"), Program());
        WriteText(m_folder.Path("tree/wineserver"), "");
    }

    std::string Environment() const
    {
        return "WINEPREFIX=" + Quote(m_folder.Path("prefix")) +
               " WINESERVER=" + Quote(m_folder.Path("tree/wineserver")) +
               " TALMORA_WINE=" + Quote(m_folder.Path("tree"));
    }
    std::string Program() const { return m_folder.Path("tree/bin/SoundThreadsStandIn"); }

private:
    TempFolder m_folder;
};

// "NAME TID" lines of the stand-in, by name.
std::map<std::string, int> ReadThreads(Process& standIn, int count)
{
    std::map<std::string, int> threads;
    while (count-- > 0) {
        std::istringstream line(standIn.ReadLine());
        std::string name;
        int id = 0;
        line >> name >> id;
        threads[name] = id;
    }
    return threads;
}

// Where no thread may be lifted, the lifter says so once and goes on, and every thread keeps its standing.
void ExpectToldOnceAndNothingLifted(const std::string& lifterPrefix)
{
    constexpr const char* kTold = "the sound's threads cannot be lifted here";
    const Process server("exec sleep 1000");
    const FakeWine wine;
    Process standIn(wine.Environment() + " exec " + Quote(wine.Program()));
    const std::map<std::string, int> threads = ReadThreads(standIn, 3);
    const Process lifter(wine.Environment() + " exec " + lifterPrefix + Quote(SourcePath("scripts/rig-wine")) +
                         " sound " + std::to_string(server.Id()));

    EXPECT_TRUE(WaitFor([&] { return lifter.Errors().find(kTold) != std::string::npos; })) << lifter.Errors();
    standIn.WriteLine("driver");
    const int driver = ReadThreads(standIn, 1).at("winepulse_mainl");
    EXPECT_TRUE(test::Stays([&] { return !lifter.Status().has_value(); }, std::chrono::seconds(1)));
    const std::string errors = lifter.Errors();
    EXPECT_EQ(errors.find(kTold), errors.rfind(kTold)) << errors;
    for (const int thread : {threads.at("winepulse_timer"), threads.at("device"), driver})
        EXPECT_EQ(NiceOf(standIn.Id(), thread), 0) << thread;
    EXPECT_EQ(NiceOf(server.Id(), server.Id()), 0);
}

bool MayLiftThreads()
{
    const Process server("exec sleep 1000");
    return TryRun("renice -n " + std::to_string(kSoundNice) + " -p " + std::to_string(server.Id())).status == 0;
}

} // namespace

// Threads of the process begin and end while the lifter looks at them, and it goes on lifting those that come later.
// A machine that allows no lift is shown its own behaviour instead.
TEST(Rig, LiftsTheThreadsOfWindowsSoundAsTheyComeWhileOthersComeAndGo)
{
    if (!MayLiftThreads())
        return ExpectToldOnceAndNothingLifted("");
    const Process server("exec sleep 1000");
    const FakeWine wine;
    Process standIn(wine.Environment() + " exec " + Quote(wine.Program()));
    const std::map<std::string, int> threads = ReadThreads(standIn, 3);
    const Process lifter(wine.Environment() + " exec " + Quote(SourcePath("scripts/rig-wine")) + " sound " +
                         std::to_string(server.Id()));

    const auto isLifted = [&](int process, int thread) { return NiceOf(process, thread) == kSoundNice; };
    EXPECT_TRUE(WaitFor([&] { return isLifted(server.Id(), server.Id()); })) << lifter.Errors();
    EXPECT_TRUE(WaitFor([&] { return isLifted(standIn.Id(), threads.at("winepulse_timer")); })) << lifter.Errors();
    EXPECT_TRUE(WaitFor([&] { return isLifted(standIn.Id(), threads.at("device")); })) << lifter.Errors();
    // The lifter has looked at the threads that come and go for some rounds by now.
    standIn.WriteLine("driver");
    const int driver = ReadThreads(standIn, 1).at("winepulse_mainl");
    EXPECT_TRUE(WaitFor([&] { return isLifted(standIn.Id(), driver); })) << lifter.Errors();

    EXPECT_EQ(NiceOf(standIn.Id(), threads.at("ticker")), 0);
    EXPECT_EQ(NiceOf(standIn.Id(), standIn.Id()), 0);
    EXPECT_FALSE(lifter.Status()) << lifter.Errors();
}

// A lifter without the right to raise a thread, as on a machine that grants none; there, it has none already.
TEST(Rig, TellsOnceAndPlaysOnWhereNoThreadMayBeLifted)
{
    ExpectToldOnceAndNothingLifted(MayLiftThreads() ? "setpriv --bounding-set=-sys_nice --inh-caps=-sys_nice " : "");
}
