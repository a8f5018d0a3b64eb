/*
 * Registers and unregisters a DLL with regsvr32 under Wine and compares the registry's class
 * entries with an exact text. Both tests work on the same keys, so each unregisters at its end,
 * and the per-user one needs the machine's class key to be absent.
 */
#include "e2e/Page.h"

using namespace test;

namespace {

const std::string kClassKey = R"(\Software\Classes\CLSID\{5A7C31E2-4D08-4B96-8F3A-2E61C9D07B45})";
const std::string kLibraryKey = R"(HKLM\Software\Classes\TypeLib\{9E2F6B18-73C4-4A51-B0D7-3C85E1F24A69}\1.0)";

void Regsvr32(const std::string& options)
{
    Run("wine regsvr32 /s " + options + " " + Quote(WinePath(RigBinPath("Talmora.dll"))));
}

bool HasKey(const std::string& key)
{
    return TryRun("wine reg query " + Quote(key)).status == 0;
}

// One line for each key and value below the class's key.
std::string ClassEntries(const std::string& root)
{
    // Blank lines go first, so the class's own key, cut to nothing, still leaves the empty line
    // that the expected text starts with.
    return Run("wine reg query " + Quote(root + kClassKey) + R"( /s | tr -d '\r' | sed -E )" +
               Quote(R"(/^$/d; s/^HKEY.*7B45\}//; s/ +REG_SZ +/=/; s/^ +/  /; s/\(Default\)//)"));
}

std::string ExpectedEntries()
{
    const std::string module = WinePath(RigBinPath("Talmora.dll"));
    return "\n  =KXPlugin\n\\Control\n\\InprocServer32\n  =" + module + "\n  ThreadingModel=Apartment\n" +
           "\\MiscStatus\n  =0\n\\MiscStatus\\1\n  =131473\n\\Programmable\n\\ToolboxBitmap32\n  =" + module +
           ", 106\n" + "\\TypeLib\n  ={9E2F6B18-73C4-4A51-B0D7-3C85E1F24A69}\n\\Version\n  =1.0\n";
}

} // namespace

TEST(Registration, ForTheMachineReplacesAndRemovesTheWholeClassKey)
{
    const std::string addStranger = "wine reg add " + Quote("HKLM" + kClassKey + "\\Stranger") + " /f";
    // Qualified, since plain Run here would name testing::Test's own member.
    test::Run(addStranger);
    // /n skips DllRegisterServer, so DllInstall alone sees "users", which registers for the
    // machine.
    Regsvr32("/n /i:users");
    EXPECT_EQ(ClassEntries("HKLM"), ExpectedEntries());
    EXPECT_TRUE(HasKey(kLibraryKey));
    {
        Page page;
        EXPECT_EQ(page.Eval(R"(createControl(0, 0, 100, 100, "registered").IGetVersion())"), "1");
    }

    test::Run(addStranger);
    Regsvr32("/u");
    EXPECT_FALSE(HasKey("HKLM" + kClassKey));
    EXPECT_FALSE(HasKey(kLibraryKey));
    EXPECT_TRUE(HasKey(R"(HKLM\Software\Classes\CLSID)"));
}

TEST(Registration, ForTheUserLeavesTheMachinesClassesAlone)
{
    Regsvr32("/n /i:USER");
    EXPECT_EQ(ClassEntries("HKCU"), ExpectedEntries());
    EXPECT_FALSE(HasKey("HKLM" + kClassKey));

    // /n again leaves the work to DllInstall, now with "user" in lower case.
    Regsvr32("/u /n /i:user");
    EXPECT_FALSE(HasKey("HKCU" + kClassKey));
}
