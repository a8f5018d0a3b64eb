#include "Page.h"

#include "cloud/CloudService.h"
#include "simdevice/Device.h"
#include "support/Clip.h"

namespace test {
namespace {
} // namespace
} // namespace test
