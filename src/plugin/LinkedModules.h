#pragma once

#include "KXMedia/KXModule.h"

#include <span>

// The modules in this DLL, in the order in which they start and are asked for objects.
std::span<const KXModule> LinkedModules();
