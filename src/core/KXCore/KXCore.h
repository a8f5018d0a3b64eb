// Starting and stopping the engine, and making objects by name.
#pragma once

#include "KXMedia/KXModule.h"

#include <span>

// Counted, and called in pairs. The first start loads the modules in the given order, leaving out those that fail
// or that the configuration file disables; the last stop unloads them in reverse. The path may be null. Both give 0.
int KXCore_Init(const char* configurationPath, std::span<const KXModule> modules);
int KXCore_Uninit();

// The module half of the two above.
int KXCore_InitModules(const char* configurationPath, std::span<const KXModule> modules);
int KXCore_UninitModules();

// The object of the first module that answers; null when none does or the engine is stopped.
KXPtr<IKXInterface> KXCore_CreateInterface(const char* name, const char* url);

//     KXCore_Create<IKXDecoderVideo>()        KXCore_Create<IKXStream>("IKXStreamFileR", url)
template <class Interface>
KXPtr<Interface> KXCore_Create(const char* name = Interface::kName, const char* url = "")
{
    return KXCast<Interface>(KXCore_CreateInterface(name, url));
}
