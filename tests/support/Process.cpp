/*
 * Runs shell commands and follows them through files in a temporary folder. The constructor writes
 * the command and its supervisor, starts a shell and waits for the file "id"; from then on "out"
 * and "errors" grow, WriteLine appends to "in", and "status" appears once the command has ended.
 * TryRun and Run wrap this for commands that need no input.
 */
#include "support/Process.h"

#include "support/Platform.h"
#include "support/Wait.h"

#include <fstream>
#include <stdexcept>

namespace test {
namespace {

// Wine gives no pipes and no handle for a native program, so everything passes through files in the folder.
// The command gets a process group of its own. Its input follows the file "in" for as long as it runs.
constexpr const char* kSupervisor = R"(
folder=$(dirname "$0")
exec >/dev/null 2>&1 </dev/null
set -m
bash -o pipefail "$folder/command" < <(tail -c +1 -f -s 0.2 --pid=$$ "$folder/in") >"$folder/out" 2>"$folder/errors" &
id=$!
set +m
echo $id >"$folder/id"
wait $id
echo $? >"$folder/status"
)";

constexpr auto kLongestRun = 5min;

std::optional<int> ReadNumber(const std::string& path)
{
    const std::string text = ReadText(path);
    // The newline proves that the number is complete; a missing or half-written file gives
    // nothing, and the caller can try again.
    return text.ends_with('\n') ? std::optional(std::stoi(text)) : std::nullopt;
}

} // namespace

std::string Quote(const std::string& word)
{
    std::string quoted = "'";
    // A quote closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

Process::Process(const std::string& command)
{
    WriteText(m_folder.Path("command"), command);
    WriteText(m_folder.Path("in"), "");
    WriteText(m_folder.Path("supervise"), kSupervisor);
    // The script opens "command" and "in" right away, so both are written first.
    platform::StartShell(m_folder.Path("supervise"));
    if (!WaitFor([&] { return (m_id = ReadNumber(m_folder.Path("id")).value_or(0)) != 0; }))
        throw std::runtime_error("did not start: " + command);
}

Process::~Process()
{
    // Kill can throw by way of Wait, which must not leave a destructor.
    try {
        Kill();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
}

void Process::WriteLine(const std::string& line)
{
    std::ofstream(LocalPath(m_folder.Path("in")), std::ios::binary | std::ios::app) << line + '\n';
}

std::string Process::Output() const
{
    return ReadText(m_folder.Path("out"));
}

std::string Process::Errors() const
{
    return ReadText(m_folder.Path("errors"));
}

std::optional<std::string> Process::TryReadLine()
{
    std::ifstream output(LocalPath(m_folder.Path("out")), std::ios::binary);
    output.seekg(static_cast<std::streamoff>(m_outputRead));
    std::string line;
    // Reaching the end of the file means that the line has no newline yet. It is left uncounted
    // and read again next time.
    if (!std::getline(output, line) || output.eof())
        return std::nullopt;
    // Counted before the carriage return goes: "ok\r\n" moves the position by 4.
    m_outputRead += line.size() + 1;
    if (line.ends_with('\r'))
        line.pop_back();
    return line;
}

std::string Process::ReadLine()
{
    std::optional<std::string> line;
    const bool answered = WaitFor([&] {
        // The status is read before the output. The other way round, a last line written between
        // the two reads would be missed.
        const bool ended = Status().has_value();
        line = TryReadLine();
        return line || ended;
    });
    if (!line)
        throw std::runtime_error((answered ? "the process ended: " : "the process is silent: ") + Errors());
    return *line;
}

std::optional<int> Process::Status() const
{
    return ReadNumber(m_folder.Path("status"));
}

int Process::Wait() const
{
    if (!WaitFor([&] { return Status().has_value(); }, kLongestRun))
        throw std::runtime_error("did not end: " + ReadText(m_folder.Path("command")));
    return *Status();
}

void Process::Signal(const std::string& name) const
{
    // The minus before the id addresses the whole process group, so children of the command get
    // the signal too. TryRun ignores a failure, as the group may end just before the signal.
    if (!Status())
        TryRun("kill -" + name + " -- -" + std::to_string(m_id));
}

void Process::Kill() const
{
    Signal("KILL");
    Wait();
}

RunResult TryRun(const std::string& command)
{
    // The file "in" is followed without end, so a command that reads its input would wait forever
    // without this.
    const Process process("exec </dev/null\n" + command);
    const int status = process.Wait();
    return {status, process.Output(), process.Errors()};
}

std::string Run(const std::string& command)
{
    RunResult result = TryRun(command);
    if (result.status != 0)
        throw std::runtime_error(command + "\nfailed with " + std::to_string(result.status) + ": " + result.errors);
    return std::move(result.output);
}

SymbolicLink::SymbolicLink(const std::string& nativeTarget, const std::string& nativeLink) : m_link(nativeLink)
{
    Run("ln -s " + Quote(nativeTarget) + " " + Quote(nativeLink));
}

SymbolicLink::~SymbolicLink()
{
    try {
        Run("rm -f " + Quote(m_link));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
}

} // namespace test
