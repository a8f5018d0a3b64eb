// What is asked of a device between its login and the handing out of its handle.
#pragma once

#include "devicelib/device/Device.h"

namespace GX_LIB {

// Opens the UDP or multicast receivers on the address that the device's network record names.
bool OpenReceiversFromNetRecord(CDvrDevice& device, bool isMulticast);

// From the login answer's ability items, or for an older device from three queries. Each question may take until the
// deadline (of the os clock), as slow devices answer in seconds; none when one was left unanswered, as the values
// would be made up.
std::optional<SdkDeviceInfo> GatherDeviceInfo(CDvrDevice& device, uint64_t deadlineMs);

} // namespace GX_LIB
