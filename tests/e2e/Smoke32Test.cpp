// The product itself, under emulation: what only the 32-bit build has to show.
#include "e2e/Cameras.h"
#include "e2e/Page.h"

using namespace test;

namespace {

// The sorted words that a sed expression picks from the DLL's headers.
std::string FromHeaders(const std::string& sedExpression)
{
    // LC_ALL=C sorts by bytes whatever the machine's language, and xargs joins the words into one
    // line, hence the newline that ends the expected texts.
    return Run("i686-w64-mingw32-objdump -p " + Quote(RigBinPath("Talmora.dll")) + " | sed -nE " +
               Quote(sedExpression) + " | LC_ALL=C sort | xargs");
}

} // namespace

TEST(Smoke32, HasTheFiveExportsAndNeedsOnlySystemLibraries)
{
    EXPECT_EQ(FromHeaders(R"(s/.*file format (.*)/\1/p)"), "pei-i386\n");
    // Takes the names between the table's heading and the next blank line. The whole line is
    // compared, so one export more or less fails.
    EXPECT_EQ(FromHeaders(R"(/Name Pointer\] Table/,/^$/ s/^\t\[ *[0-9]+\] (.*)/\1/p)"),
              "DllCanUnloadNow DllGetClassObject DllInstall DllRegisterServer DllUnregisterServer\n");

    // \L turns the names to lower case, so KERNEL32.dll is looked for as kernel32.dll.
    std::istringstream imports(FromHeaders(R"(s/.*DLL Name: (.*)/\L\1/p)"));
    int count = 0;
    for (std::string name; imports >> name; ++count)
        EXPECT_TRUE(Exists(NativePath("C:\\windows\\system32\\" + name))) << name;
    // An empty list would pass the loop unnoticed.
    EXPECT_GT(count, 5);
}

TEST(Smoke32, RegistersIsScriptedAndDecodesALiveStream)
{
    test::Run("wine regsvr32 /s " + Quote(WinePath(RigBinPath("Talmora.dll"))));
    const ColourCameras cameras;
    Page page;
    page.Eval(R"(destroyControl(); record(createControl(0, 0, 320, 240, "registered")))");
    page.Call("ICreatePanel", 4, 4, true);
    page.Call("ISetSelectView", 2);
    EXPECT_TRUE(page.Fires("IGetViewInfo(2)"));

    page.Call("IStartView", cameras.Camera("red"), 2);
    ASSERT_TRUE(page.Becomes("(path = control.ISnapShot(2, 2, 3)) != ''"));
    EXPECT_TRUE(Picture::Load(NativePath(page.Eval("path"))).At({80, 48}).IsNear(kRed, kColourTolerance));

    // Everything made from the DLL has to be gone first, as an object still held would keep it
    // from unloading.
    page.Eval("destroyControl(); destroyWindow()");
    EXPECT_EQ(page.Eval("canUnloadNow()"), "true");
}
