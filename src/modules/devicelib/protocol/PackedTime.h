#pragma once

#include "devicelib/SdkTypes.h"

namespace GX_LIB {

// From the top: year - 2000 (6 bits), month (4), day (5), hour (5), minute (6), second (6). Later times are larger.
using DvrPackedTime = uint32_t;

DvrPackedTime PackTime(const SdkDateTime& time);
SdkDateTime UnpackTime(DvrPackedTime packed);

// Seconds on the device's own calendar, which has no time zone. Fields out of range carry over.
int64_t ToSeconds(const SdkDateTime& time);
SdkDateTime FromSeconds(int64_t seconds);

} // namespace GX_LIB
