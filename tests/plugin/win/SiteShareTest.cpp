#include "plugin/control/SiteShare.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 400;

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
            KXAddSiteTalk(site, talk);
            KXAddSiteTalk(other, talk);
            wrongEnds[size_t(thread)] += KXEndSiteTalk(site, talk) || !KXIsSiteTalk(other, talk);
            wrongEnds[size_t(thread)] += !KXEndSiteTalk(other, talk);
        }
    });

    std::set<int> given;
    for (int thread = 0; thread < kThreads; ++thread) {
        EXPECT_EQ(wrongEnds[size_t(thread)], 0) << thread;
        for (int round = 0; round < kRounds; ++round) {
            const int number = numbers[size_t(thread)][size_t(round)];
            given.insert(number);
            EXPECT_EQ(KXSmartSnapPanelOf(site, number), FakePanel(thread, round)) << number;
        }
    }
    EXPECT_EQ(given.size(), size_t(kThreads * kRounds));
    EXPECT_EQ(*given.rbegin(), kThreads * kRounds - 1);
    EXPECT_EQ(KXSmartSnapPanelOf(other, 0), nullptr);
}
