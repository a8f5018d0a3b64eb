#pragma once

#include "os/File.h"

namespace test {

// While it lives, every volume is said to have this much room.
class FreeSpace {
public:
    explicit FreeSpace(uint64_t megabytes) { os::OverrideFreeSpace(megabytes << 20); }
    ~FreeSpace() { os::OverrideFreeSpace(std::nullopt); }
};

} // namespace test
