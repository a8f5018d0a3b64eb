#include "KXMedia/KXLocalFile.h"
#include "core/KXRecord/Recording.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The system takes only the part of a write that stays below the limit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_before);
        const rlimit limit{bytes, m_before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_before); }

private:
    rlimit m_before{};
};

TEST(WriteFailure, AFullDeviceIsReportedAsSuch)
{
    const test::TempFolder folder;
    const std::string path = folder.Path("full");
    ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
    for (const char* format : {"kvr", "jpg"}) {
        test::Recorder recorder(format);
        ASSERT_EQ(recorder.Open(path), kOk);
        EXPECT_EQ(recorder.Write(test::NumberedFrames(0, 1)), kDiskFull);
    }
    EXPECT_EQ(test::Recorder("avi").Open(path), kDiskFull);
    EXPECT_EQ(KX_WritePictureFile(path.c_str(), CPacket::Create(kFramePicture, kCodecJpeg, AsBytes("x")).Get()),
              kDiskFull);
}

TEST(WriteFailure, AShortWriteIsReportedAndLeavesOnlyWholeFrames)
{
    const test::TempFolder folder;
    test::Recorder kvr("kvr");
    test::Recorder avi("avi");
    kvr.Open(folder.Path("a.kvr"));
    avi.Open(folder.Path("a.avi"));
    {
        const FileSizeLimit limit(2048 + 3 * 1008 + 10);
        EXPECT_EQ(kvr.Write(test::NumberedFrames(0, 10, 1000)), kWriteFailed);
        EXPECT_EQ(avi.Write(test::NumberedFrames(0, 10, 1000)), kWriteFailed);
        EXPECT_EQ(avi->Close(), kWriteFailed);
    }
    EXPECT_EQ(test::ReadText(folder.Path("a.kvr")), test::Frames(test::NumberedFrames(0, 4, 1000)));
    EXPECT_EQ(avi.closed, std::vector<std::string>{"a.avi end-21"});
    EXPECT_EQ(test::ReadText(folder.Path("a.avi")).substr(0, 4), "RIFF");
}

} // namespace
