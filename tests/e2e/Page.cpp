#include "e2e/Page.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace test {
namespace {

constexpr std::string_view kAnswerMark = "@page ";
constexpr std::string_view kValueMark = "@page value ";
constexpr std::string_view kHostMark = "@host ";

std::string RigVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        throw std::runtime_error("end-to-end tests run inside scripts/rig: ./run test win64 EndToEndTests FILTER");
    return value;
}

std::string UriEncoded(std::string_view text)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char byte : text)
        encoded +=
            std::isalnum(byte) ? std::string(1, char(byte)) : std::string{'%', kDigits[byte / 16], kDigits[byte % 16]};
    return encoded;
}

std::string UriDecoded(std::string_view text)
{
    std::string decoded;
    for (size_t at = 0; at < text.size(); at += text[at] == '%' ? 3 : 1)
        decoded += text[at] == '%' ? char(std::stoi(std::string(text.substr(at + 1, 2)), nullptr, 16)) : text[at];
    return decoded;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

} // namespace

std::string Js(std::string_view text)
{
    std::string literal = "\"";
    for (const char character : text) {
        char escape[sizeof("\\x00")];
        std::snprintf(escape, sizeof(escape), "\\x%02x", uint8_t(character));
        const bool plain = uint8_t(character) >= ' ' && character != '"' && character != '\\';
        literal += plain ? std::string(1, character) : escape;
    }
    return literal + '"';
}

std::string RigBinPath(const std::string& name)
{
    return RigVariable("TALMORA_BIN") + "/" + name;
}

std::string NativePath(const std::string& windowsPath)
{
    std::string path = windowsPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    // Wine finds the shares of a server below a folder of this name.
    if (path.starts_with("//"))
        path.replace(0, 2, "unc/");
    path.at(0) = char(std::tolower(path.at(0)));
    return RigVariable("WINEPREFIX") + "/dosdevices/" + path;
}

WineShare::WineShare(const std::string& unc, const std::string& nativeFolder) : m_link(NativePath(unc))
{
    std::filesystem::create_directories(std::filesystem::path(m_link).parent_path());
    std::filesystem::create_directory_symlink(nativeFolder, m_link);
}

WineShare::~WineShare()
{
    std::filesystem::remove(m_link);
}

std::string RunningPrograms(const std::string& naming)
{
    std::string found;
    std::error_code vanished;
    for (const auto& process : std::filesystem::directory_iterator("/proc", vanished)) {
        std::string line = ReadText(process.path() / "cmdline");
        std::replace(line.begin(), line.end(), '\0', '|');
        if (line.find(naming) != line.npos)
            found += line + '\n';
    }
    return found;
}

std::string InstallPictureViewer()
{
    const std::string system = R"(C:\windows\system32\)";
    std::filesystem::copy_file(RigBinPath("../stand-ins/shimgvw.dll"), NativePath(system + "shimgvw.dll"),
                               std::filesystem::copy_options::skip_existing);
    return system + R"(rundll32.exe|C:\windows\system32//shimgvw.dll|imageview_fullscreen|)";
}

Installation::Installation()
{
    for (const char* name : {"Talmora.dll", "kxhost.exe"})
        std::filesystem::copy_file(RigBinPath(name), Path(name));
}

namespace {

// kxhost's words: the page's address, if any, and its script.
std::vector<std::string> HostArguments(const std::string& url, const std::string& by)
{
    std::vector<std::string> arguments;
    if (!url.empty())
        arguments = {"--url", url, "--by", by};
    arguments.push_back(WinePath(SourcePath("tests/e2e/page.js")));
    return arguments;
}

} // namespace

Page::Page(const std::string& nativeFolder, const std::string& url, const std::string& by)
    : m_host(nativeFolder + "/kxhost.exe", HostArguments(url, by))
{
    Finish();
}

void Page::Kill()
{
    m_host.Kill();
    m_isKilled = true;
}

Page::~Page()
{
    if (m_isKilled)
        return;
    m_host.WriteLine("");
    EXPECT_TRUE(WaitFor([&] { return m_host.Status().has_value(); })) << "the host hangs while it closes";
    // On a busy machine wineserver kills a program that has ended but is slow to go. A host that fails says why.
    constexpr int kKilled = 128 + SIGKILL;
    const int status = m_host.Status().value_or(0);
    EXPECT_TRUE(status == 0 || (status == kKilled && Complaints().empty())) << status << ' ' << m_host.Errors();

    const std::string log = Log();
    for (const std::string& secret : m_secrets)
        EXPECT_EQ(log.find(secret), log.npos) << "the log holds the secret " << secret;
    if (testing::Test::HasFailure() || std::uncaught_exceptions() > 0) {
        constexpr size_t kShown = 6000;
        std::cerr << "The control's log ends:\n" << log.substr(log.size() - std::min(log.size(), kShown));
    }
}

void Page::Start(const std::string& script)
{
    NoteSecrets(script);
    constexpr size_t kShownScript = 300;
    m_host.SetActivity(script.substr(0, kShownScript));
    m_host.WriteLine(UriEncoded(script));
}

std::string Page::Finish()
{
    for (;;) {
        const std::string line = m_host.ReadLine();
        if (line.starts_with(kValueMark))
            return UriDecoded(line.substr(kValueMark.size()));
        if (line.starts_with(kAnswerMark))
            throw std::runtime_error("script " + UriDecoded(line.substr(kAnswerMark.size())));
    }
}

void Page::NoteSecrets(const std::string& script)
{
    // A short password, or one that is also the user's name, may be in the log by chance, but not between its marks.
    // A user's name may hold "/", "@" and ":" and a password "@"; a password ends before the first "/" of the host.
    constexpr int kDistinctive = 8;
    static const std::regex kCredentials(R"(://([^:"']*):([^/"']+)@)");
    static const std::regex kCloudCredentials(R"(/authen=[^&"']*&([^/"']+))");
    for (std::sregex_iterator found(script.begin(), script.end(), kCredentials), end; found != end; ++found) {
        const std::string password = found->str(2);
        KeepSecret(password.size() >= kDistinctive && password != found->str(1) ? password : ":" + password + "@");
    }
    for (std::sregex_iterator found(script.begin(), script.end(), kCloudCredentials), end; found != end; ++found) {
        if (found->length(1) >= kDistinctive)
            KeepSecret(found->str(1));
    }
}

std::string Page::SetPath(const std::string& windowsFolder, int type, const std::string& control)
{
    constexpr int kYes = 6;
    return Eval("dialogTitles(); answerDialog(" + Js(kYes) + "); " + control + ".ISetPath(" + Js(windowsFolder) + ", " +
                Js(type) + "); forgetAnswers(); dialogTitles()");
}

void Page::AgreeToFolder(const std::string& windowsFolder)
{
    constexpr int kYes = 6;
    Eval("answerDialog(" + Js(kYes) + "); control.ICreateFolder(" + Js(windowsFolder) + "); forgetAnswers()");
}

std::string Page::Choose(const std::string& windowsPath, const std::string& control)
{
    return Eval("answerDialog(1, " + Js(windowsPath) + "); " + control + ".IOpenFile('All\\0*.*\\0')");
}

testing::AssertionResult Page::Becomes(const std::string& expression, const std::string& expected)
{
    std::string value;
    if (WaitFor([&] { return (value = Eval(expression)) == expected; }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << expression << " is " << value << ", not " << expected;
}

std::vector<std::string> Page::Events(const std::string& beginning)
{
    std::vector<std::string> events = Split(Eval(R"(events.join("\x01"))"), '\x01');
    std::erase_if(events, [&](const std::string& event) { return !event.starts_with(beginning); });
    return events;
}

testing::AssertionResult Page::Fires(const std::string& beginning, size_t count)
{
    if (WaitFor([&] { return Events(beginning).size() >= count; }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "fewer than " << count << " of " << beginning
                                       << " in: " << Joined(Events(), " ");
}

Area Page::Screen(const std::string& control)
{
    const std::vector<std::string> numbers = Split(Eval("screenRect(" + control + ")"), ',');
    return {std::stoi(numbers.at(0)), std::stoi(numbers.at(1)), std::stoi(numbers.at(2)), std::stoi(numbers.at(3))};
}

Area Page::Cell(int place, int columns)
{
    const Area whole = Screen();
    const int width = whole.width / columns;
    const int height = whole.height / columns;
    return {whole.x + place % columns * width, whole.y + place / columns * height, width, height};
}

int Page::MillisecondsOf(const std::string& script)
{
    return std::stoi(Eval("var began = new Date().getTime(); " + script + "; new Date().getTime() - began"));
}

std::string Page::AppDataFolder()
{
    const std::string alarms = Call("IGetAlarmPath");
    return alarms.substr(0, alarms.find("LocalLow"));
}

std::string Page::Log() const
{
    std::vector<std::string> lines = Split(m_host.Output(), '\n');
    std::erase_if(lines, [](const std::string& line) {
        return line.empty() || line.starts_with(kAnswerMark) || line.starts_with(kHostMark);
    });
    return Joined(lines, "\n") + "\n" + m_host.Errors();
}

size_t Page::PeakMemoryGrowth()
{
    constexpr size_t kBytesPerKilobyte = 1024;
    // The kernel's peak of what is resident starts again from what is resident now.
    constexpr char kResetPeak[] = "5";
    const std::string folder = "/proc/" + std::to_string(m_host.Id()) + "/";
    const auto kilobytes = [&](const std::string& kind) {
        const std::string status = ReadText(folder + "status");
        const size_t at = status.find(kind + ":");
        if (at == status.npos)
            throw std::runtime_error("the host's status lacks " + kind);
        return size_t(std::stoull(status.substr(at + kind.size() + 1))) * kBytesPerKilobyte;
    };
    const size_t peak = kilobytes("VmHWM");
    WriteText(folder + "clear_refs", kResetPeak);
    return peak - std::min(peak, std::exchange(m_memoryBase, kilobytes("VmRSS")));
}

std::string Page::Complaints() const
{
    // Wine says so when a program asks for the volume of its root drive, which maps the whole file system. It writes
    // the name's backslashes doubled.
    constexpr std::string_view kNotice =
        R"(wine: Read access denied for device L"\\??\\Z:\\", FS volume label and serial are not available.)"
        "\n";
    std::string errors = m_host.Errors();
    for (size_t at; (at = errors.find(kNotice)) != errors.npos;)
        errors.erase(at, kNotice.size());
    return errors;
}

std::string Page::Joined(const std::vector<std::string>& texts, const std::string& separator)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += (&text == texts.data() ? "" : separator) + text;
    return joined;
}

} // namespace test
