// Links: KXNetSDK
#include "KXNetSDK/manager/DeviceUrl.h"
#include "KXNetSDK/stream/RecordFile.h"
#include "KXNetSDK/stream/StreamUrl.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CKXUrl url(std::string_view(reinterpret_cast<const char*>(data), size));
    DeviceKeyOf(url);
    GetProtocol(url, AccessProtocolOf(url).value_or(0));
    ParseLiveAddress(url.Path());

    const auto file = ParseFileAddress(url.Path());
    if (file && file->descriptor) {
        const KXRecordDescriptor descriptor = DescriptorOf(RecordFileOf(*file->descriptor, file->pictureIndex));
        if (descriptor.Format() != file->descriptor->Format())
            std::abort();
    }
    return 0;
}
