#pragma once

#include "KXMedia/KXShared.h"
#include "KXMedia/KXVideoCodec.h"

class IConvertVideo final : public KXShared<IConvertVideo, IKXConvertVideo> {
public:
    struct Rgb {
        uint8_t red, green, blue;
    };

    int I420ToRGB24(const KXPlanes& planes, uint8_t* out, int outStride) override;
    int I420ToRGB32(const KXPlanes& planes, uint8_t* out, int outStride) override;
    int I420ToUYVY(const KXPlanes& planes, uint8_t* out, int outStride) override;
    int ConvertToPCM(std::string_view file, const PcmFormat& format, std::string& samples) override;

    // Over the full range of values, unlike the scaler, which takes 16 for black.
    static Rgb YUVToRGB(int y, int u, int v);
    static bool IsNonBlack(int y, int u, int v);
    static int NV21ToRGB24(const uint8_t* y, const uint8_t* chroma, int stride, uint8_t* out, int outStride,
                           KXSize size);
    // The rows of the three planes that come out are packed.
    static int NV12ToI420(const uint8_t* y, const uint8_t* chroma, int yStride, int chromaStride, uint8_t* outY,
                          uint8_t* outU, uint8_t* outV, KXSize size);
};

inline KXPtr<IKXConvertVideo> KX_ConvertVideoGet()
{
    return IConvertVideo::Get();
}
