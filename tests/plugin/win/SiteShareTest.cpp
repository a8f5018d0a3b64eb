#include "plugin/control/SiteShare.h"

#include "kxbase/KXResult.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 400;
// How often a thread looks at what it uses, letting the others run in between.
constexpr int kLooks = 8;

// Let go at the same moment, so that they meet.
void Together(const std::function<void(int)>& action)
{
    std::atomic<bool> go = false;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([&, thread] {
            while (!go)
                std::this_thread::yield();
            action(thread);
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
}

// Stands for a panel, which the share never touches.
IMRVSmartSnapPanel* FakePanel(int thread, int round)
{
    return reinterpret_cast<IMRVSmartSnapPanel*>(uintptr_t(thread * kRounds + round + 1) * 16);
}

IMRVSmartSnapPanel* SmartSnapPanelOf(const PageSite& site, int index)
{
    IMRVSmartSnapPanel* found = nullptr;
    KXWithSmartSnapPanel(site, index, [&](IMRVSmartSnapPanel& panel) { found = &panel; });
    return found;
}

// Stands for a panel that its control destroys as soon as the share has forgotten it.
struct PanelStandIn {
    std::atomic<bool> alive = false;
};

// The engine's talks: a URL's first start makes its talk, and a stop takes a while, as the engine's joins the talk's
// threads.
class StandInEngine {
public:
    int Start(const std::string& url)
    {
        const std::lock_guard guard(m_lock);
        m_talks.insert(url);
        return kOk;
    }

    void Stop(const std::string& url)
    {
        for (int look = 0; look < kLooks; ++look)
            std::this_thread::yield();
        const std::lock_guard guard(m_lock);
        m_talks.erase(url);
    }

    bool IsTalking(const std::string& url)
    {
        const std::lock_guard guard(m_lock);
        return m_talks.contains(url);
    }

private:
    std::mutex m_lock;
    std::set<std::string> m_talks;
};

} // namespace

// A host may run its controls on several threads of one process.
TEST(SiteShare, ControlsOnManyThreadsGetEachPanelItsOwnNumberAndEndOnlyTheirLastTalk)
{
    const PageSite site = PageSite::OfUrl(L"https://crowd.example/");
    const PageSite other = PageSite::OfUrl(L"https://other.crowd.example/");
    std::vector<std::vector<int>> numbers(kThreads);
    std::vector<int> wrongEnds(kThreads);
    Together([&](int thread) {
        for (int round = 0; round < kRounds; ++round) {
            numbers[size_t(thread)].push_back(KXAddSidePanel(site, FakePanel(thread, round)));
            // One that no site has.
            KXForgetSidePanel(FakePanel(thread + kThreads, round));
            const std::string talk = "talk " + std::to_string(thread) + " " + std::to_string(round);
            int stops = 0;
            const auto start = [] { return int(kOk); };
            const auto stop = [&] { ++stops; };
            KXStartSiteTalk(site, talk, start);
            KXStartSiteTalk(other, talk, start);
            wrongEnds[size_t(thread)] += !KXEndSiteTalk(site, talk, stop) || stops != 0;
            wrongEnds[size_t(thread)] += KXEndSiteTalk(site, talk, stop) || !KXWithSiteTalk(other, talk, [] {});
            wrongEnds[size_t(thread)] += !KXEndSiteTalk(other, talk, stop) || stops != 1;
        }
    });

    std::set<int> given;
    for (int thread = 0; thread < kThreads; ++thread) {
        EXPECT_EQ(wrongEnds[size_t(thread)], 0) << thread;
        for (int round = 0; round < kRounds; ++round) {
            const int number = numbers[size_t(thread)][size_t(round)];
            given.insert(number);
            EXPECT_EQ(SmartSnapPanelOf(site, number), FakePanel(thread, round)) << number;
        }
    }
    EXPECT_EQ(given.size(), size_t(kThreads * kRounds));
    EXPECT_EQ(*given.rbegin(), kThreads * kRounds - 1);
    EXPECT_EQ(SmartSnapPanelOf(other, 0), nullptr);

    for (int thread = 0; thread < kThreads; ++thread)
        for (int round = 0; round < kRounds; ++round)
            KXForgetSidePanel(FakePanel(thread, round));
    EXPECT_EQ(SmartSnapPanelOf(site, 0), nullptr);
}

// One control deletes its panel while another links it, by number, to its video panel.
TEST(SiteShare, APanelInUseOnAnotherThreadIsDestroyedOnlyOnceThatUseHasEnded)
{
    const PageSite site = PageSite::OfUrl(L"https://panels.example/");
    std::vector<PanelStandIn> standIns(size_t(kThreads * kRounds));
    std::vector<int> deadUses(kThreads);
    Together([&](int thread) {
        for (int round = 0; round < kRounds; ++round) {
            PanelStandIn& own = standIns[size_t(thread * kRounds + round)];
            own.alive = true;
            auto* const panel = reinterpret_cast<IMRVSmartSnapPanel*>(&own);
            const int number = KXAddSidePanel(site, panel);
            // Mostly another thread's, whose number may change as panels before it are forgotten.
            KXWithSmartSnapPanel(site, round % (number + 1), [&](IMRVSmartSnapPanel& used) {
                const auto& standIn = reinterpret_cast<const PanelStandIn&>(used);
                for (int look = 0; look < kLooks; ++look) {
                    deadUses[size_t(thread)] += !standIn.alive;
                    std::this_thread::yield();
                }
            });
            KXForgetSidePanel(panel);
            own.alive = false;
        }
    });

    for (int thread = 0; thread < kThreads; ++thread)
        EXPECT_EQ(deadUses[size_t(thread)], 0) << thread;
    EXPECT_EQ(SmartSnapPanelOf(site, 0), nullptr);
}

// Pages of several sites talk to the same devices: one site's stop must not end the talk that another has just started.
TEST(SiteShare, ATalkThatASiteHoldsKeepsTalkingWhateverOtherSitesStop)
{
    constexpr int kDevices = 2;
    StandInEngine engine;
    std::vector<int> silences(kThreads);
    Together([&](int thread) {
        const PageSite site = PageSite::OfUrl(L"https://talk" + std::to_wstring(thread) + L".example/");
        for (int round = 0; round < kRounds; ++round) {
            const std::string url = "device " + std::to_string(round % kDevices);
            ASSERT_EQ(KXStartSiteTalk(site, url, [&] { return engine.Start(url); }), kOk);
            for (int look = 0; look < kLooks; ++look) {
                silences[size_t(thread)] += !engine.IsTalking(url);
                std::this_thread::yield();
            }
            bool rekeyed = false;
            EXPECT_TRUE(KXWithSiteTalk(site, url, [&] { rekeyed = engine.IsTalking(url); }));
            silences[size_t(thread)] += !rekeyed;
            EXPECT_TRUE(KXEndSiteTalk(site, url, [&] { engine.Stop(url); }));
        }
    });

    for (int thread = 0; thread < kThreads; ++thread)
        EXPECT_EQ(silences[size_t(thread)], 0) << thread;
    for (int device = 0; device < kDevices; ++device)
        EXPECT_FALSE(engine.IsTalking("device " + std::to_string(device))) << device;
}

// One page of a site rekeys the talk while another page of the site stops it, and pages of other sites start it again.
TEST(SiteShare, APageReachesATalkOnlyWhileItsSiteHoldsIt)
{
    constexpr int kDevices = 2;
    StandInEngine engine;
    std::vector<std::atomic<bool>> holding(kThreads / 2);
    std::vector<int> strayReaches(kThreads);
    Together([&](int thread) {
        const int pair = thread / 2;
        const PageSite site = PageSite::OfUrl(L"https://rekey" + std::to_wstring(pair) + L".example/");
        for (int round = 0; round < kRounds; ++round) {
            const std::string url = "rekeyed device " + std::to_string(round % kDevices);
            if (thread % 2 == 0) {
                holding[size_t(pair)] = true;
                ASSERT_EQ(KXStartSiteTalk(site, url, [&] { return engine.Start(url); }), kOk);
                std::this_thread::yield();
                KXEndSiteTalk(site, url, [&] { engine.Stop(url); });
                holding[size_t(pair)] = false;
            } else {
                // Long enough for the other page to stop the talk meanwhile, were it not kept from it.
                KXWithSiteTalk(site, url, [&] {
                    for (int look = 0; look < 4 * kLooks; ++look) {
                        strayReaches[size_t(thread)] += !holding[size_t(pair)];
                        std::this_thread::yield();
                    }
                });
            }
        }
    });

    for (int thread = 1; thread < kThreads; thread += 2)
        EXPECT_EQ(strayReaches[size_t(thread)], 0) << thread;
}

TEST(SiteShare, ATalkThatFailedToStartIsNotTheSites)
{
    const PageSite site = PageSite::OfUrl(L"https://refused.example/");
    const std::string url = "refused device";
    EXPECT_EQ(KXStartSiteTalk(site, url, [] { return int(kFailed); }), kFailed);
    bool reached = false;
    EXPECT_FALSE(KXWithSiteTalk(site, url, [&] { reached = true; }));
    EXPECT_FALSE(KXEndSiteTalk(site, url, [&] { reached = true; }));
    EXPECT_FALSE(reached);
}
