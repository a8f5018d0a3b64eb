#include "plugin/text/SiteOrigin.h"

#include <gtest/gtest.h>

TEST(SiteOrigin, APageIsKnownByItsSchemeHostAndPort)
{
    const std::pair<const wchar_t*, const wchar_t*> origins[] = {
        {L"https://NVR.example/index.html?x=1#top", L"https://nvr.example:443"},
        {L"https://nvr.example:443/", L"https://nvr.example:443"},
        {L"http://nvr.example:0080", L"http://nvr.example:80"},
        {L"http://admin:secret@10.0.0.5:8080/a", L"http://10.0.0.5:8080"},
        {L"http://[::1]:81/", L"http://[::1]:81"},
        {L"http://nvr.example@attacker.example/", L"http://attacker.example:80"},
        {L"http://a.example\\@b.example/", L"http://a.example:80"},
        {L"file:///C:/pages/view.html", L"file:"},
        {L"FILE://server/share/view.html", L"file://server"},
        {L"about:blank", L"about:"},
    };
    for (const auto& [url, origin] : origins)
        EXPECT_EQ(KXOriginOf(url), origin) << url;
    for (const wchar_t* url : {L"", L"nvr.example", L"1http://x/", L"http://x:8o/", L"ht tp://x/"})
        EXPECT_EQ(KXOriginOf(url), std::nullopt) << url;
}

TEST(SiteOrigin, EachSiteHasAPlainFolderNameOfItsOwn)
{
    EXPECT_EQ(KXSiteFolderName(L"https://nvr.example:443"), L"https_nvr.example_443");
    EXPECT_EQ(KXSiteFolderName(L"http://[::1]:81"), L"http_~005b~003a~003a1~005d_81");
    EXPECT_EQ(KXSiteFolderName(L"file:"), L"file_");
    EXPECT_EQ(KXSiteFolderName(L"local"), L"local");
    // Hosts that Windows would read as one name stay apart.
    EXPECT_NE(KXSiteFolderName(L"http://a.:80"), KXSiteFolderName(L"http://a:80"));
    EXPECT_NE(KXSiteFolderName(L"http://a_b:80"), KXSiteFolderName(L"http://a:80"));
    for (const wchar_t* origin : {L"http://a\\..\\b:80", L"http://a/b:80", L"http://con:80"})
        EXPECT_EQ(KXSiteFolderName(origin).find_first_of(L"\\/:*?\"<>|"), std::wstring::npos) << origin;
}

TEST(SiteOrigin, AnAdministratorsListAllowsNoOneWhenAnItemIsNoUrl)
{
    EXPECT_EQ(KXParseSiteList(L"https://nvr.example, http://b.example:8080;local"),
              (std::vector<std::wstring>{L"https://nvr.example:443", L"http://b.example:8080", L"local"}));
    EXPECT_EQ(KXParseSiteList(L""), std::vector<std::wstring>());
    EXPECT_EQ(KXParseSiteList(L"https://nvr.example nvr2.example"), std::nullopt);
}
