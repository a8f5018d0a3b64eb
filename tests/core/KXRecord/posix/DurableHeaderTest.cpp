#include "core/KXRecord/Recording.h"
#include "kxbase/ByteReader.h"
#include "os/Clock.h"

#include <gmock/gmock.h>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr size_t kTotalFramesAt = 48;

// The total frames of each header that reached the disk, as the file held it then.
std::mutex g_syncedLock;
std::vector<uint32_t> g_synced;

std::vector<uint32_t> TakeSynced()
{
    const std::lock_guard guard(g_syncedLock);
    return std::exchange(g_synced, {});
}

} // namespace

// Every sync of this program passes here on its way to the system.
extern "C" int fdatasync(int fd)
{
    std::vector<uint8_t> start(kTotalFramesAt + 4);
    if (pread(fd, start.data(), start.size(), 0) == ssize_t(start.size()) && start[0] == 'R') {
        const std::lock_guard guard(g_syncedLock);
        g_synced.push_back(ByteReader(start).Seek(kTotalFramesAt).U32());
    }
    return int(syscall(SYS_fdatasync, fd));
}

namespace {

// Ten seconds of a stream of ten frames a second.
TEST(DurableHeader, IsOnTheDiskEverySecondOfALiveRecordingAndSeldomInAFastDownload)
{
    const test::TempFolder folder;
    for (const bool isLive : {true, false}) {
        SCOPED_TRACE(isLive ? "live" : "download");
        test::Recorder recorder("avi");
        ASSERT_EQ(recorder.Open(folder.Path("a.avi")), kOk);
        TakeSynced();
        for (const KXPtr<CPacket>& frame : test::NumberedFrames(0, 100)) {
            ASSERT_EQ(recorder.Write({frame}), kOk);
            if (isLive)
                os::AdvanceClock(100);
        }
        const std::vector<uint32_t> synced = TakeSynced();
        recorder->Close();
        if (isLive)
            EXPECT_THAT(synced, testing::ElementsAre(0, 11, 21, 31, 41, 51, 61, 71, 81, 91));
        else
            EXPECT_THAT(synced, testing::ElementsAre(0));
    }
}

} // namespace
