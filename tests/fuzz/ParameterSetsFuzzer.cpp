// Links: KXMedia
#include "KXMedia/KXMediaDesc.h"
#include "KXMedia/ParameterSets.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both parsers get the same bytes and may refuse them, but a size they do report must have
    // sides from 1 to 65535.
    for (const auto& info : {KX_ParseH264Sps({data, size}), KX_ParseH265Sps({data, size})}) {
        if (info && (info->width < 1 || info->height < 1 || info->width > 65535 || info->height > 65535))
            std::abort();
    }
    for (int codec : {kCodecH264, kCodecH265}) {
        const auto head = KX_CreateVideoHead(CPacket::Create(kFrameKey, codec, {data, size}).Get());
        // The buffer has just the announced length, so a longer copy overruns it and shows under a
        // sanitizer.
        std::vector<uint8_t> sets(size_t(head->GetLength()));
        head->CopyParamSets(sets.data());
    }
    return 0;
}
