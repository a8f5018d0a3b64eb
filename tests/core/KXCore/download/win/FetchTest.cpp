#include "KXCore/download/DownloadApi.h"
#include "support/HttpServer.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayerCopy, IsFetchedOverHttp)
{
    const test::TempFolder site;
    const test::TempFolder downloads;
    test::WriteText(site.Path("player.exe"), "not a real program");
    const test::HttpServer server(site.Path());
    const std::string localUrl = "filew://local/type=rec&format=kvr&pathname=" + test::LocalPath(downloads.Path());

    EXPECT_EQ(KXCore_CopyPlayerToDownloadDir(localUrl.c_str(), "http://127.0.0.1:1/", "zuta://nvr/"), -1);
    EXPECT_TRUE(downloads.Files().empty());
    EXPECT_EQ(KXCore_CopyPlayerToDownloadDir(localUrl.c_str(), server.Url("/player.exe").c_str(), "zuta://nvr/"), 0);
    EXPECT_EQ(test::ReadText(downloads.Path("nvr/TalmoraPlayer.exe")), "not a real program");
}

} // namespace
