// What is asked of a device between its login and the handing out of its handle.
#pragma once

#include "devicelib/device/Device.h"

namespace GX_LIB {

// Opens the UDP or multicast receivers on the address that the device's network record names.
bool OpenReceiversFromNetRecord(CDvrDevice& device, bool isMulticast);

// From the login answer's ability items, or for an older device from three queries.
SdkDeviceInfo GatherDeviceInfo(CDvrDevice& device);

} // namespace GX_LIB
