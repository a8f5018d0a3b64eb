#include "support/Clip.h"

#include "support/Process.h"

#include <cstdint>
#include <functional>
#include <sstream>

namespace test {
namespace {

// FNV-1a: unlike std::hash, it gives all presets the same name for a clip.
uint64_t Hash(const std::string& text)
{
    uint64_t hash = 0xCBF29CE484222325;
    for (unsigned char c : text)
        hash = (hash ^ c) * 0x100000001B3;
    return hash;
}

// The file in the cache that the command writes, given where to write it; made once. Tests run side by side: one makes
// the file, and it gets its name only when it is whole.
std::string MadeOnce(const std::string& name, const std::string& extension,
                     const std::function<std::string(const std::string& partial)>& command)
{
    const std::string stem = CachePath("clips/" + name);
    const std::string path = stem + "." + extension;
    if (!Exists(path)) {
        const std::string partial = Quote(stem + ".partial." + extension);
        Run("mkdir -p " + Quote(CachePath("clips")) + " && exec 9>" + Quote(stem + ".lock") + " && flock 9\n" +
            "test -e " + Quote(path) + " && exit\n" + command(partial) + " && mv " + partial + " " + Quote(path));
    }
    return path;
}

} // namespace

std::string Clip(const std::string& arguments, const std::string& extension)
{
    return MadeOnce(std::to_string(Hash(arguments)), extension,
                    [&](const std::string& partial) { return "ffmpeg -v error -y " + arguments + " " + partial; });
}

std::string FlatPng(int width, int height, const std::string& colour)
{
    const std::string size = std::to_string(width) + " " + std::to_string(height);
    return MadeOnce(std::to_string(Hash(size + colour)), "png", [&](const std::string& partial) {
        return "python3 " + Quote(SourcePath("tests/support/flat_png.py")) + " " + size + " " + colour + " " + partial;
    });
}

std::vector<std::string> FrameMd5(const std::string& nativePath)
{
    std::istringstream lines(
        Run("ffmpeg -v error -i " + Quote(nativePath) + " -an -fps_mode passthrough -autoscale 0 -f framemd5 -"));
    std::vector<std::string> sums;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with('#'))
            sums.push_back(line.substr(line.rfind(' ') + 1));
    }
    return sums;
}

std::string Probe(const std::string& nativePath, const std::string& entries)
{
    std::string text =
        Run("ffprobe -v error -count_packets -of csv=p=0 -show_entries " + entries + " " + Quote(nativePath));
    text.erase(text.find_last_not_of('\n') + 1);
    return text;
}

} // namespace test
