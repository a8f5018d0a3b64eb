/*
 * Builds the native paths that tests use and does their file access. SourcePath, CachePath,
 * BinPath and ToolPath put a root before a name, while reading, writing, Exists and TempFolder
 * turn a native path into this program's own with LocalPath at the moment of use.
 */
#include "support/Folders.h"

#include "support/Platform.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace test {

std::string SourcePath(const std::string& relative)
{
    return TALMORA_SOURCE "/" + relative;
}

std::string CachePath(const std::string& relative)
{
    return TALMORA_CACHE "/" + relative;
}

std::string BinPath(const std::string& name)
{
    return TALMORA_BUILD "/bin/" + name;
}

std::string ToolPath(const std::string& name)
{
    return platform::NativeBuildFolder(TALMORA_BUILD) + "/bin/" + name;
}

std::string WinePath(const std::string& nativePath)
{
    // "/tmp/x" becomes "Z:\tmp\x".
    std::string path = "Z:" + nativePath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string LocalPath(const std::string& nativePath)
{
    return nativePath.starts_with('/') ? platform::LocalPath(nativePath) : nativePath;
}

std::string ReadText(const std::string& nativePath)
{
    std::ostringstream text;
    // Inserting an empty buffer sets the fail bit of text, but str() still gives an empty string.
    text << std::ifstream(LocalPath(nativePath), std::ios::binary).rdbuf();
    return std::move(text).str();
}

std::vector<uint8_t> ReadBytes(const std::string& nativePath)
{
    const std::string text = ReadText(nativePath);
    return {text.begin(), text.end()};
}

void WriteText(const std::string& nativePath, std::string_view text)
{
    // The flush comes before the check, so that an error in writing buffered bytes is thrown here
    // and not lost in the destructor.
    if (!(std::ofstream(LocalPath(nativePath), std::ios::binary) << text << std::flush))
        throw std::runtime_error("cannot write " + nativePath);
}

void WriteBytes(const std::string& nativePath, std::span<const uint8_t> bytes)
{
    WriteText(nativePath, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

bool Exists(const std::string& nativePath)
{
    std::error_code ignored;
    return std::filesystem::exists(LocalPath(nativePath), ignored);
}

TempFolder::TempFolder()
{
    const char* parent = std::getenv("TMPDIR");
    std::random_device random;
    // A name already taken makes create_directory return false and another number is tried; other
    // errors throw.
    do
        m_path = std::string(parent ? parent : "/tmp") + "/talmora-" + std::to_string(random());
    while (!std::filesystem::create_directory(LocalPath(m_path)));
}

TempFolder::~TempFolder()
{
    // A destructor must not throw, so a failed removal goes unreported.
    std::error_code ignored;
    std::filesystem::remove_all(LocalPath(m_path), ignored);
}

std::vector<std::string> TempFolder::Files() const
{
    const std::filesystem::path folder = LocalPath(m_path);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(entry.path().lexically_relative(folder).generic_string());
    }
    // Directory iteration has no defined order.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace test
