#include "kxbase/KXThread.h"
#include "os/Clock.h"
#include "os/Socket.h"

#include <gmock/gmock.h>

#include <cstdio>

namespace {

constexpr int kExitWaitMs = 10;
constexpr int kMostExitWaits = 100;

} // namespace

int main(int argc, char** argv)
{
    // What was printed before a crash or a time-out must reach the log.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    testing::InitGoogleMock(&argc, argv);
    os::StartNetwork();
    const int result = RUN_ALL_TESTS();
    // A thread that released its own owner ends a moment later; each is joined before the process ends.
    for (int wait = 0; wait < kMostExitWaits && CKXThread::GetCount() > 0; ++wait) {
        CKXThread::ReapDestroyed(false);
        os::Sleep(kExitWaitMs);
    }
    CKXThread::ReapDestroyed(true);
    return result;
}

// Where the thread sanitizer only reports by default, make the first report end the test.
extern "C" const char* __tsan_default_options()
{
    return "halt_on_error=1 second_deadlock_stack=1";
}

// FFmpeg is not instrumented, so the atomics by which its threads hand buffers over go unseen.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libavcodec.so\nrace:libavutil.so\n";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
