// Test media, made by ffmpeg so that none is kept in the repository, and ffmpeg as the judge of what we make.
#pragma once

#include <string>
#include <vector>

namespace test {

// The native path of what `ffmpeg ARGUMENTS clip.EXTENSION` writes; made once and kept in the cache.
//     Clip("-f lavfi -i testsrc2=s=320x240:r=25:d=2 -c:v libx264 -g 25 -bf 0", "h264")
std::string Clip(const std::string& arguments, const std::string& extension);

// A PNG of one colour ("ff00ff"), of any size, as tests/support/flat_png.py writes it; made once and kept in the cache.
std::string FlatPng(int width, int height, const std::string& colour);

// The MD5 of each decoded picture of a file, in display order.
std::vector<std::string> FrameMd5(const std::string& nativePath);

// Entries of a file by ffprobe, comma-separated: Probe(path, "stream=width,height") gives "320,240".
std::string Probe(const std::string& nativePath, const std::string& entries);

} // namespace test
