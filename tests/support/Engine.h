#pragma once

#include "KXCore/KXCore.h"

#include <vector>

namespace test {

// Runs the engine with these modules for as long as it lives.
//     test::Engine engine({{"KXCodec", KXCodec_GetModuleOps}});
class Engine {
public:
    explicit Engine(const std::vector<KXModule>& modules, const char* configurationPath = nullptr)
    {
        KXCore_Init(configurationPath, modules);
    }
    ~Engine() { KXCore_Uninit(); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
};

} // namespace test
