/*
 * Checks that the rig's helpers pass a program's input, output and status through, and make clips
 * of a known shape.
 */
#include "support/Process.h"
#include "support/Clip.h"

#include <gtest/gtest.h>

TEST(Rig, TalksToANativeProgramAndSeesItsStatus)
{
    test::Process process("read word; echo \"got $word\"; echo bad >&2; exit 3");
    process.WriteLine("hello");
    EXPECT_EQ(process.ReadLine(), "got hello");
    EXPECT_EQ(process.Wait(), 3);
    EXPECT_EQ(process.Errors(), "bad\n");

    test::Process endless("sleep 1000 | cat");
    endless.Kill();
    // ps ends with a status other than 0 when no process has the pid.
    EXPECT_NE(test::TryRun("ps -o stat= -p " + std::to_string(endless.Id())).status, 0);
}

TEST(Rig, MakesClips)
{
    const std::string clip = test::Clip("-f lavfi -i testsrc2=s=64x48:r=5:d=1 -c:v libx264", "h264");
    EXPECT_EQ(test::Probe(clip, "stream=width,height"), "64,48");
    // Five frames a second for one second.
    EXPECT_EQ(test::FrameMd5(clip).size(), 5u);
}
