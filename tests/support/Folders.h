// Paths here are native ("/tmp/x") unless said otherwise, also under Wine, as those are what shell commands take.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test {

std::string SourcePath(const std::string& relative);
std::string CachePath(const std::string& relative);
// A program or library of this build.
std::string BinPath(const std::string& name);
// A native program: of this build, or for a test under Wine of the linux-asan build.
std::string ToolPath(const std::string& name);

// The path by which a Windows program opens a native one.
std::string WinePath(const std::string& nativePath);
// The path by which this program, and so the code under test, opens a native one.
std::string LocalPath(const std::string& nativePath);

// A missing file reads as empty.
std::string ReadText(const std::string& nativePath);
std::vector<uint8_t> ReadBytes(const std::string& nativePath);
void WriteText(const std::string& nativePath, std::string_view text);
void WriteBytes(const std::string& nativePath, std::span<const uint8_t> bytes);
bool Exists(const std::string& nativePath);

// A new folder, removed with all that is in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    // All files below the folder, sorted, as "sub/name".
    std::vector<std::string> Files() const;

private:
    std::string m_path;
};

} // namespace test
