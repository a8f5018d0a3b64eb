#pragma once

#include "os/win/Windows.h"

// Wine's GetGuiResources counts nothing, but it takes an object's place in the table for its handle.
inline int CountGdiObjects()
{
    int count = 0;
    for (uintptr_t place = 1; place <= UINT16_MAX; ++place)
        count += GetObjectType(reinterpret_cast<HGDIOBJ>(place)) != 0;
    return count;
}
