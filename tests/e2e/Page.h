// A web page, as far as the control can tell: kxhost.exe under Wine, with a script that does what the test says.
//     test::Page page;
//     page.Call("ICreatePanel", 4, 4, true);
//     page.Call("IStartView", url, 0);
//     EXPECT_TRUE(test::ScreenShows(page.Cell(0, 2).Centre(), kRed));
// Scripts may use all that tools/kxhost/Helpers.cpp lists, and `record` of page.js.
#pragma once

#include "support/Screen.h"
#include "support/Wait.h"
#include "support/WineHost.h"

#include <gmock/gmock.h>

#include <set>
#include <sstream>

namespace test {

// A value as JScript source. Texts are UTF-8; nullptr is null.
std::string Js(std::string_view text);
inline std::string Js(const char* text)
{
    return text ? Js(std::string_view(text)) : "null";
}
template <class Number, class = std::enable_if_t<std::is_arithmetic_v<Number> || std::is_enum_v<Number>>>
std::string Js(Number number)
{
    std::ostringstream text;
    text.precision(17);
    text << std::boolalpha << number;
    return text.str();
}

// The rig's DLL, host and other files, by their native path.
std::string RigBinPath(const std::string& name);
// The native path of a file on one of Wine's drives, or on a share: \\server\share\name.
std::string NativePath(const std::string& windowsPath);
// A native folder that Wine shows as a share, \\server\share, for as long as this lives.
class WineShare {
public:
    WineShare(const std::string& unc, const std::string& nativeFolder);
    ~WineShare();

private:
    const std::string m_link;
};
// The command lines of running programs that hold the text, with "|" between their words.
std::string RunningPrograms(const std::string& naming);
// The rig's Wine has no picture viewer, and the program that hosts it would end before a busy machine let a test
// look; the stand-in stays, as the real viewer does while it shows the picture. Gives the start of the command line
// by which the viewer runs, as RunningPrograms shows it.
std::string InstallPictureViewer();

// A new folder with the rig's DLL and host in it, for tests that read or write files beside the control.
class Installation : public TempFolder {
public:
    Installation();
};

inline constexpr int kSOk = 0;
inline constexpr int kSFalse = 1;

class Page {
public:
    // The control has its window, and no panel yet. With a URL the control is on that page, as the browser tells it
    // by its services ("services") or by the container's moniker ("moniker"); without one it is in a local program.
    explicit Page(const std::string& nativeFolder = RigBinPath(""), const std::string& url = "",
                  const std::string& by = "services");
    static Page At(const std::string& url, const std::string& by = "services") { return Page(RigBinPath(""), url, by); }
    // Closes the page. The test fails when the host does not end well, or when its log holds a secret.
    ~Page();
    // Ends the host at once, as a crash would: it finishes nothing.
    void Kill();

    // The value of the script's last statement as text; undefined is empty. Throws the script's error.
    std::string Eval(const std::string& script) { return Start(script), Finish(); }
    // Eval in two halves, for a script that waits for the test, as one with a dialog does.
    void Start(const std::string& script);
    std::string Finish();

    template <class... Values>
    std::string Call(const std::string& method, const Values&... values)
    {
        return Eval("control." + method + "(" + Joined({Js(values)...}, ",") + ")");
    }
    template <class... Values>
    int CallInt(const std::string& method, const Values&... values)
    {
        return std::stoi(Call(method, values...));
    }
    template <class... Values>
    double CallDouble(const std::string& method, const Values&... values)
    {
        return std::stod(Call(method, values...));
    }
    // How long the script, or the call, held the page, by the page's own clock.
    int MillisecondsOf(const std::string& script);
    template <class... Values>
    int MillisecondsOfCall(const std::string& method, const Values&... values)
    {
        return MillisecondsOf("control." + method + "(" + Joined({Js(values)...}, ",") + ")");
    }
    // The call's HRESULT, such as kSFalse. Here nullptr is an absent text.
    template <class... Values>
    int ResultOf(const std::string& method, const Values&... values)
    {
        return std::stoi(Eval("resultOf(" + Joined({"control", Js(method), Js(values)...}, ",") + ")"));
    }

    // Sets a folder of the type, and the user agrees if the control asks. Gives the titles of the dialogs shown.
    std::string SetPath(const std::string& windowsFolder, int type, const std::string& control = "control");

    // The page names the folder to the control, and the user agrees that the page's site may write there.
    void AgreeToFolder(const std::string& windowsFolder);

    // The user chooses the file in the open dialog of a control, which may then read it. Gives what the dialog gave.
    std::string Choose(const std::string& windowsPath, const std::string& control = "control");

    // Waits until the expression has that value.
    testing::AssertionResult Becomes(const std::string& expression, const std::string& expected = "true");

    // The events so far whose text begins so, in their order: "IExchangeView(0:1)", "ILButtonUp()".
    std::vector<std::string> Events(const std::string& beginning = "");
    // Waits until there are that many.
    testing::AssertionResult Fires(const std::string& beginning, size_t count = 1);
    void ClearEvents() { Eval("events = []"); }

    // Where a control is on the screen, and where a place of a square layout is.
    Area Screen(const std::string& control = "control");
    Area Cell(int place, int columns);

    // What the control has logged.
    std::string Log() const;
    // The Windows user's AppData folder, with its closing backslash, as the site's folder of alarms there tells it.
    std::string AppDataFolder();
    // The most memory that the host has held since this was last asked, less what it held then, in bytes.
    size_t PeakMemoryGrowth();
    // The passwords of URLs in scripts are noted by themselves.
    void KeepSecret(const std::string& secret) { m_secrets.insert(secret); }

private:
    // What the host wrote to standard error but for Wine's harmless notices.
    std::string Complaints() const;
    static std::string Joined(const std::vector<std::string>& texts, const std::string& separator);
    void NoteSecrets(const std::string& script);

    WineHost m_host;
    std::set<std::string> m_secrets;
    size_t m_memoryBase = 0;
    bool m_isKilled = false;
};

} // namespace test
