#include "support/Clip.h"

#include "support/Process.h"

#include <cstdint>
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

} // namespace

std::string Clip(const std::string& arguments, const std::string& extension)
{
    const std::string stem = CachePath("clips/" + std::to_string(Hash(arguments)));
    const std::string path = stem + "." + extension;
    if (!Exists(path)) {
        // Tests run side by side: one makes the clip, and it gets its name only when it is whole.
        const std::string partial = Quote(stem + ".partial." + extension);
        Run("mkdir -p " + Quote(CachePath("clips")) + " && exec 9>" + Quote(stem + ".lock") + " && flock 9\n" +
            "test -e " + Quote(path) + " && exit\n" + //
            "ffmpeg -v error -y " + arguments + " " + partial + " && mv " + partial + " " + Quote(path));
    }
    return path;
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
