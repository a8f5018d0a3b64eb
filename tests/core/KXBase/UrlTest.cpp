#include "kxbase/KXUrl.h"

#include <gtest/gtest.h>

namespace {

TEST(Url, SplitsIntoItsParts)
{
    const std::pair<const char*, const char*> cases[] = {
        {" rtsp://admin:p@@ss@cam/a?b=1", "rtsp|admin|p@ss|cam|554|/a?b=1"},
        {"RTSPU://admin@cam:8554", "RTSPU|admin||cam|8554|/"},
        {"HTTPS://cam:/", "HTTPS|||cam|443|/"},
        {"zuta://[::1]:7/mode=real", "zuta|||[::1]|7|/mode=real"},
        {"zuta://[::1]/x", "zuta|||[::1]|34567|/x"},
        {"filer://local/type=rec&filename=C:\\a b\\me@home.kvr",
         "filer|||local|0|/type=rec&filename=C:\\a b\\me@home.kvr"},
        {"httpx://", "httpx||||0|/"}};
    for (const auto& [text, expected] : cases) {
        const CKXUrl url(text);
        EXPECT_EQ(url.Scheme() + "|" + url.User() + "|" + url.Password() + "|" + url.Host() + "|" +
                      std::to_string(url.Port()) + "|" + url.Path(),
                  expected);
    }
}

TEST(Url, RefusesBadTextAndForgetsWhatItHeld)
{
    for (const char* text :
         {"", "  ", "cam/a", "rtsp://cam:65536/", "rtsp://cam:99999999999/", "rtsp://cam/a\r\nX: y"}) {
        CKXUrl url("http://old/");
        EXPECT_EQ(url.Parse(text), -4) << text;
        EXPECT_EQ(url.Full() + url.Host(), "");
        EXPECT_EQ(url.SetAuth("a", "b"), -7);
        EXPECT_EQ(url.SetHost("a", 1), -7);
    }
}

TEST(Url, RebuildsAfterAChange)
{
    CKXUrl url("rtsp://cam/live");
    url.SetAuth("me", "a@b");
    EXPECT_EQ(url.Full(), "rtsp://me:a@@b@cam/live");
    url.SetHost("other", 554);
    EXPECT_EQ(url.Full(), "rtsp://me:a@@b@other:554/live");
    EXPECT_EQ(url.Plain(), "rtsp://other:554/live");
}

TEST(Url, MasksSecretsForTheLog)
{
    const std::pair<const char*, const char*> cases[] = {
        {"rtsp://me:se/c@@ret@cam:554/a", "rtsp://me:***@cam:554/a"},
        {"rtsp://vie/wer:secret@host/live", "rtsp://vie/wer:***@host/live"},
        {"rtsp://a@b/c:secret@host/live", "rtsp://a@b/c:***@host/live"},
        {"rtsp://us:er:secret@host/", "rtsp://us:***@host/"},
        {"rtsp://me:sec@ret@host/", "rtsp://me:***@host/"},
        {"rtsp://me@host:554/a", "rtsp://me@host:554/a"},
        {"u:secret@host:80", "u:***@host:80"},
        {"filer://local/x=C:\\me@home", "filer://local/x=C:\\me@home"},
        {"filew://me:secret@local/x=C:\\me@home", "filew://me:***@local/x=C:\\me@home"},
        {"nimb://relay/authen=me&sec@ret/cloudid=7", "nimb://relay/authen=***"},
        {"nimb://me:secret@relay/cloudid=7/authen=me&sec@ret", "nimb://me:***@relay/cloudid=7/authen=***"}};
    for (const auto& [url, masked] : cases)
        EXPECT_EQ(KX_MaskUrl(url), masked) << url;
    const CKXUrl cloud("nimb://me:secret@relay/cloudid=7/authen=me&sec@ret");
    EXPECT_EQ(cloud.ForLog(), "nimb://relay/cloudid=7/authen=***");
    EXPECT_EQ(cloud.Plain(), "nimb://relay/cloudid=7/authen=me&sec@ret");
}

} // namespace
