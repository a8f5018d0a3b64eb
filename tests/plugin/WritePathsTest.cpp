#include "plugin/text/WritePaths.h"

#include <gtest/gtest.h>

TEST(WritePaths, APlainPathIsWhatWindowsWouldOpen)
{
    const std::pair<const wchar_t*, const wchar_t*> plain[] = {
        {LR"(C:\a\report.xls)", LR"(C:\a\report.xls)"},
        {L"c:/a//b/./c/../x.jpg", LR"(c:\a\b\x.jpg)"},
        {LR"(C:\..\..\a\x.jpg. . )", LR"(C:\a\x.jpg)"},
        {LR"(C:\Startup.\x.txt)", LR"(C:\Startup\x.txt)"},
        {LR"(\\server\share\..\..\x.kvr)", LR"(\\server\share\x.kvr)"},
        {LR"(\\nas\vidéo\录像\)", LR"(\\nas\vidéo\录像)"},
        {LR"(C:\a\console.txt)", LR"(C:\a\console.txt)"},
        {LR"(C:\)", LR"(C:\)"},
    };
    for (const auto& [path, expected] : plain)
        EXPECT_EQ(KXPlainPath(path), expected) << path;

    for (const wchar_t* path : {LR"(\??\C:\x.jpg)",
                                LR"(\\?\C:\x.jpg)",
                                LR"(\\?\GLOBALROOT\Device\HarddiskVolume1\x.jpg)",
                                L"//?/C:/x.jpg",
                                LR"(\\.\C:\x.jpg)",
                                LR"(\\.\PhysicalDrive0)",
                                LR"(\\server\pipe\x)",
                                LR"(\\server\mailslot\x)",
                                LR"(\\server)",
                                LR"(\\server\)",
                                L"x.jpg",
                                LR"(\x.jpg)",
                                L"C:x.jpg",
                                LR"(C:\a\x.txt:s)",
                                LR"(C:\a:s\x.txt)",
                                LR"(C:\a\x.txt::$DATA)",
                                LR"(C:\a\NUL)",
                                LR"(C:\a\AUX)",
                                LR"(C:\a\aux.txt)",
                                LR"(C:\nul.txt\x.jpg)",
                                LR"(C:\a\com1 .txt)",
                                L"C:\\a\\LPT\u00B9",
                                LR"(C:\a\conin$)",
                                LR"(C:\a\...\x.jpg)",
                                LR"(C:\a\*.jpg)",
                                LR"(C:\a\x?.jpg)",
                                L"C:\\a\\x\tb.jpg",
                                L""})
        EXPECT_EQ(KXPlainPath(path), std::nullopt) << path;
    EXPECT_EQ(KXPlainPath(std::wstring(L"C:\\x.exe\0.txt", 13)), std::nullopt);
}

TEST(WritePaths, EachWriterMakesOnlyItsOwnKinds)
{
    const struct {
        KXFileKind kind;
        std::vector<const wchar_t*> made;
        std::vector<const wchar_t*> refused;
    } kinds[] = {
        {KXFileKind::Recording,
         {L"a.kvr", L"a.AVI", L"a.avi.idx", L"a.kvr.part", L"a.avi.PART"},
         {L"a.jpg", L"a.exe", L"a", L"a.kvr.lnk", L"a.part", L"a.exe.part", L"a.part.part", L".part"}},
        {KXFileKind::Picture,
         {L"a.jpg", L"a.JPEG", L"a.bmp", L"a.png"},
         {L"a.jpg.exe", L"a.cer", L"a.{0002DF01-0000}"}},
        {KXFileKind::Text, {L"a.txt", L"a.xls", L"a.csv"}, {L"a.mht", L"a.xlsm", L"a.docm", L"desktop.ini", L"a.wsb"}},
        {KXFileKind::Configuration, {L"a.cfg", L"a.bin"}, {L"a.exe.config", L"a.diagcfg", L"a.rdp", L"a.themepack"}},
        {KXFileKind::Certificate, {L"a.pem", L"a.cer"}, {L"a.iso", L"a.vhd", L"a.msh"}},
        {KXFileKind::Player,
         {L"TalmoraPlayer.exe", L"talmoraplayer.EXE", L"TalmoraPlayer.exe.part"},
         {L"other.exe", L"TalmoraPlayer.exe.lnk", L"EvilTalmoraPlayer.exe", L"x.TalmoraPlayer.exe"}},
    };
    for (const auto& [kind, made, refused] : kinds) {
        for (const wchar_t* name : made)
            EXPECT_TRUE(IsNameOfKind(std::wstring(LR"(C:\a.b\)") + name, kind)) << name;
        for (const wchar_t* name : refused)
            EXPECT_FALSE(IsNameOfKind(std::wstring(LR"(C:\a.kvr\)") + name, kind)) << name;
    }
}

TEST(WritePaths, RefusedPlacesAreFoundByTheirFolderAndByTheirNameThroughAnyShare)
{
    const std::vector<std::wstring> folders = {LR"(D:\Moved Startup)", LR"(C:\Windows)"};
    for (const wchar_t* path :
         {LR"(D:\moved startup\x.jpg)", LR"(C:\WINDOWS\system32\x.jpg)", LR"(D:\Moved Startup)",
          LR"(\\localhost\c$\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\StartUp\x.txt)",
          LR"(C:\Documents and Settings\u\Start Menu\Programs\Startup\x.txt)",
          LR"(C:\Program Files\Microsoft Office\root\Office16\XLSTART\book.xls)",
          LR"(C:\Users\u\AppData\Roaming\Microsoft\Excel\xlstart\a.csv)",
          LR"(C:\Users\u\AppData\Roaming\Microsoft\Templates\Normal.jpg)",
          LR"(C:\Users\u\AppData\Roaming\Microsoft\Word\STARTUP\a.txt)"})
        EXPECT_TRUE(IsInRefusedPlace(path, folders)) << path;

    for (const wchar_t* path : {LR"(D:\Moved Startups\x.jpg)", LR"(C:\Windows2\x.jpg)", LR"(C:\Startup\x.jpg)",
                                LR"(C:\Users\u\Start Menu\Programs\x.jpg)", LR"(C:\XLSTARTER\a.csv)"})
        EXPECT_FALSE(IsInRefusedPlace(path, folders)) << path;
}
