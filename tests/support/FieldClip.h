// H.264 as analogue recorders code it: each frame two fields, the top one first. A key frame's top field is IDR and
// its bottom field is not. Every macroblock is sent as raw samples, so that the pictures are known exactly.
#pragma once

#include <string>

namespace test {

// The native path of a raw ".h264" clip with an access unit delimiter before each field, made once and cached.
// Width and height are multiples of 16 and 32.
std::string FieldClip(int width = 64, int height = 64, int frames = 20, int keyInterval = 10);

} // namespace test
