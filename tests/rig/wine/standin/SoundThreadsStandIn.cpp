// The threads of a Wine process that plays sound, as the rig's sound lifter sees them: one named as each thread of
// Wine's sound driver, an unnamed one that waits in a pipe read and wakes every 10 ms as winmm's device thread does,
// one that wakes as often in a sleep, and threads that begin and end all the time. It prints "NAME TID" for each
// lasting thread. Each line of input "driver" starts one more thread named as the driver's; its input's end ends it.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kPeriod = 10ms;
constexpr int kChurners = 4;

std::atomic<bool> g_stopping = false;

void Announce(const char* name)
{
    std::printf("%s %d\n", name, gettid());
    std::fflush(stdout);
}

void Sleeper(const char* name)
{
    pthread_setname_np(pthread_self(), name);
    Announce(name);
    while (!g_stopping)
        std::this_thread::sleep_for(kPeriod);
}

void Churner()
{
    while (!g_stopping)
        std::thread([] { std::this_thread::sleep_for(1ms); }).join();
}

} // namespace

int main()
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 1;
    std::vector<std::thread> threads;
    threads.emplace_back(Sleeper, "winepulse_timer");
    threads.emplace_back([&] {
        Announce("device");
        char byte;
        while (read(pipeEnds[0], &byte, 1) == 1 && byte != 0)
            ;
    });
    threads.emplace_back([&] {
        pthread_setname_np(pthread_self(), "ticker");
        Announce("ticker");
        for (char byte = 1; !g_stopping; std::this_thread::sleep_for(kPeriod))
            (void)!write(pipeEnds[1], &byte, 1);
        const char end = 0;
        (void)!write(pipeEnds[1], &end, 1);
    });
    for (int churner = 0; churner < kChurners; ++churner)
        threads.emplace_back(Churner);
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "driver")
            threads.emplace_back(Sleeper, "winepulse_mainl");
    }
    g_stopping = true;
    for (std::thread& thread : threads)
        thread.join();
}
