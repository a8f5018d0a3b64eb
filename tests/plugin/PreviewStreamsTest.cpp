#include "plugin/text/PreviewStreams.h"

#include <gtest/gtest.h>

namespace {

const std::string kMain = "zuta://h/idc=4&ids=1";
const std::string kSub = "zuta://h/idc=4&ids=2";
const std::string kThird = "zuta://h/idc=4&ids=3";

PreviewStreams Playing(const std::string& url, int view = 0)
{
    PreviewStreams streams;
    streams.SetPreviewMode(true);
    streams.SetAllUrls(view, kMain + "," + kSub + "," + kThird);
    streams.OnStarted(view, url);
    return streams;
}

} // namespace

TEST(PreviewStreams, ListsCountFromOneAndTheFirstTypeOfASplitStays)
{
    PreviewStreams streams = Playing(kSub);
    EXPECT_EQ(streams.GetAllUrlItem(0, 0), kMain);
    EXPECT_EQ(streams.GetAllUrlItem(0, 3), kThird);
    for (const auto& [view, number] : {std::pair(0, 4), {1, 1}, {-1, 1}, {128, 1}})
        EXPECT_EQ(streams.GetAllUrlItem(view, number), std::nullopt);

    streams.AddSplitStreamType(4, 1);
    streams.AddSplitStreamType(4, 3);
    EXPECT_EQ(streams.GetSplitStreamType(4), 1);
    for (int split = 100; split < 132; ++split)
        streams.AddSplitStreamType(split, 3);
    EXPECT_EQ(streams.GetSplitStreamType(130), 3);
    EXPECT_EQ(streams.GetSplitStreamType(131), 2) << "there is room for 32";
}

TEST(PreviewStreams, ADoubleClickGoesToTheMainStreamAndBack)
{
    PreviewStreams streams = Playing(kThird);
    EXPECT_EQ(streams.UrlForDoubleClick(0, 1, true), std::nullopt);
    EXPECT_EQ(streams.UrlForDoubleClick(0, 4, false), std::nullopt);
    EXPECT_EQ(streams.UrlForDoubleClick(0, 4, true), kMain);

    EXPECT_EQ(streams.OnSwitched(0, kMain), "0:4:1");
    EXPECT_EQ(streams.UrlForDoubleClick(0, 4, true), std::nullopt);
    EXPECT_EQ(streams.UrlForDoubleClick(0, 4, false), kThird);
    streams.AddSplitStreamType(4, 1);
    EXPECT_EQ(streams.UrlForDoubleClick(0, 4, false), std::nullopt) << "the split wants the main stream too";

    streams.SetPreviewMode(false);
    EXPECT_EQ(streams.UrlForDoubleClick(0, 9, false), std::nullopt);
    EXPECT_EQ(Playing(kMain).UrlForDoubleClick(0, 4, true), std::nullopt);
}

TEST(PreviewStreams, ALayoutWantsItsOwnTypeOrElseTheStreamThatThePageStarted)
{
    PreviewStreams streams = Playing(kThird);
    streams.AddSplitStreamType(1, 1);
    streams.AddSplitStreamType(16, 7);
    EXPECT_EQ(streams.UrlForLayout(0, 4), std::nullopt);
    EXPECT_EQ(streams.UrlForLayout(0, 16), std::nullopt);
    EXPECT_EQ(streams.UrlForLayout(0, 1), kMain);
    streams.OnSwitched(0, kMain);
    EXPECT_EQ(streams.UrlForLayout(0, 4), kThird);
    streams.OnStopped(0);
    EXPECT_EQ(streams.UrlForLayout(0, 1), std::nullopt);
}

TEST(PreviewStreams, WhatIsKnownFollowsAnExchangedPicture)
{
    PreviewStreams streams = Playing(kSub);
    streams.Swap(0, 127);
    EXPECT_EQ(streams.UrlForDoubleClick(0, 4, true), std::nullopt);
    EXPECT_EQ(streams.UrlForDoubleClick(127, 4, true), kMain);
    streams.Swap(200, 127);
    EXPECT_EQ(streams.UrlForDoubleClick(127, 4, true), std::nullopt);
}
