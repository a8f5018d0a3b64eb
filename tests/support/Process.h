// Native programs, run by bash; the same from a native test and from one under Wine.
#pragma once

#include "support/Folders.h"

#include <optional>
#include <string>

namespace test {

// One word of a shell command.
std::string Quote(const std::string& word);

// A command that runs beside the test, and is ended with all its children when the object goes.
class Process {
public:
    explicit Process(const std::string& command);
    ~Process();

    // Sends a line to its standard input.
    void WriteLine(const std::string& line);
    // Its standard output and standard error so far.
    std::string Output() const;
    std::string Errors() const;
    // The next whole line of its standard output. Throws when the process ends or stays silent instead.
    std::string ReadLine();
    std::optional<std::string> TryReadLine();

    int Id() const { return m_id; }
    // Its exit code, once it has ended.
    std::optional<int> Status() const;
    // Throws when it does not end.
    int Wait() const;
    // Signals it and its children ("TERM", "KILL", "STOP", "CONT").
    void Signal(const std::string& name) const;
    void Kill() const;

private:
    TempFolder m_folder;
    int m_id = 0;
    size_t m_outputRead = 0;
};

struct RunResult {
    int status = 0;
    std::string output;
    std::string errors;
};

RunResult TryRun(const std::string& command);
// The command's standard output, which may be binary. Throws with its standard error when it fails.
std::string Run(const std::string& command);

// A symbolic link, made and removed by the shell: Wine's C library makes none, and a Windows program that removes a
// folder with a link to a folder in it never ends. Declare it after the folder that holds it.
class SymbolicLink {
public:
    SymbolicLink(const std::string& nativeTarget, const std::string& nativeLink);
    ~SymbolicLink();
    SymbolicLink(const SymbolicLink&) = delete;
    SymbolicLink& operator=(const SymbolicLink&) = delete;

private:
    std::string m_link;
};

} // namespace test
