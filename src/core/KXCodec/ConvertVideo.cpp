/*
 * Converts pictures between YUV layouts and packed pixels with FFmpeg's scaler, and a Base64 sound
 * file into Base64 PCM. The three I420 conversions share ConvertI420, which scales into a padded
 * buffer, copies the rows out and falls back to arithmetic on single pixels. The NV12 and NV21
 * conversions let the scaler write straight into the caller's memory and report its failure
 * instead.
 */
#include "KXCodec/ConvertVideo.h"

#include "KXCodec/AudioFile.h"
#include "kxbase/KXBase64.h"

#include <algorithm>

namespace {

// In FFmpeg's plane order.
template <class Byte>
struct Image {
    AVPixelFormat format;
    std::array<Byte*, 4> data;
    std::array<int, 4> strides;
};

// Both images have the same size, so only the format changes. Success means that the scaler
// reports every row as written.
bool Scale(const Image<const uint8_t>& from, const Image<uint8_t>& to, KXSize size)
{
    const FFmpegPtr<SwsContext> scaler(ff.sws_getContext(size.width, size.height, from.format, size.width, size.height,
                                                         to.format, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
    return scaler && ff.sws_scale(scaler.get(), from.data.data(), from.strides.data(), 0, size.height, to.data.data(),
                                  to.strides.data()) == size.height;
}

// With a negative stride the picture is stored bottom up and `out` is its lowest address. For 3
// rows and a stride of -12 the first row starts at out + 24, and the next ones at 12 and 0.
uint8_t* FirstRow(uint8_t* out, int stride, int height)
{
    return stride < 0 ? out - ptrdiff_t(height - 1) * stride : out;
}

// Writes two neighbouring pixels that share one chroma sample and returns the position behind
// them: 4 bytes on for UYVY, 6 for BGR24 and 8 for BGRA.
uint8_t* PutPixelPair(uint8_t* out, AVPixelFormat format, const uint8_t* y, uint8_t u, uint8_t v)
{
    if (format == AV_PIX_FMT_UYVY422)
        return std::copy_n(std::array{u, y[0], v, y[1]}.begin(), 4, out);
    for (uint8_t luma : {y[0], y[1]}) {
        const IConvertVideo::Rgb rgb = IConvertVideo::YUVToRGB(luma, u, v);
        out = std::copy_n(std::array<uint8_t, 4>{rgb.blue, rgb.green, rgb.red, 0}.begin(),
                          format == AV_PIX_FMT_BGRA ? 4 : 3, out);
    }
    return out;
}

void ConvertByPixel(const KXPlanes& planes, AVPixelFormat format, uint8_t* firstRow, int outStride)
{
    for (ptrdiff_t row = 0; row < planes.height; ++row) {
        const uint8_t* y = planes.data[kPlaneY] + row * planes.strides[kPlaneY];
        // Two rows share one row of chroma: rows 0 and 1 read chroma row 0, rows 2 and 3 read row
        // 1.
        const uint8_t* u = planes.data[kPlaneU] + row / 2 * planes.strides[kPlaneU];
        const uint8_t* v = planes.data[kPlaneV] + row / 2 * planes.strides[kPlaneV];
        uint8_t* out = firstRow + row * outStride;
        for (int pair = 0; pair < planes.width / 2; ++pair)
            out = PutPixelPair(out, format, y + 2 * pair, u[pair], v[pair]);
    }
}

// The scaler works in whole vectors: it writes beyond a row's end, or leaves out its last pixels, unless the rows are
// padded. So it gets a frame of its own, and the caller exactly the bytes that belong there.
int ConvertI420(const KXPlanes& planes, AVPixelFormat format, int bytesPerPixel, uint8_t* out, int outStride)
{
    if (!out || planes.format != KXPixelFormat::I420)
        return kBadArgument;
    out = FirstRow(out, outStride, planes.height);

    constexpr int kPadding = 64;
    const int rowBytes = planes.width * bytesPerPixel;
    // Leaves more than 64 spare pixels behind each row. At a width of 100 and 3 bytes per pixel
    // the stride is (1 + 2) * 64 * 3 = 576 bytes, of which 300 are copied out. The allocation has
    // one spare row as well.
    const int stride = (planes.width / kPadding + 2) * kPadding * bytesPerPixel;
    const std::unique_ptr<uint8_t, void (*)(void*)> scaled(
        static_cast<uint8_t*>(ff.av_malloc(size_t(stride) * size_t(planes.height + 1))), ff.av_free);
    const Image<const uint8_t> from{AV_PIX_FMT_YUV420P,
                                    {planes.data[kPlaneY], planes.data[kPlaneU], planes.data[kPlaneV]},
                                    {planes.strides[kPlaneY], planes.strides[kPlaneU], planes.strides[kPlaneV]}};
    // A failed allocation ends up here too, so once the arguments are accepted the conversion
    // returns kOk.
    if (!scaled || !Scale(from, {format, {scaled.get()}, {stride}}, {planes.width, planes.height})) {
        ConvertByPixel(planes, format, out, outStride);
        return kOk;
    }
    for (ptrdiff_t row = 0; row < planes.height; ++row)
        std::copy_n(scaled.get() + row * stride, rowBytes, out + row * outStride);
    return kOk;
}

} // namespace

int IConvertVideo::I420ToRGB24(const KXPlanes& planes, uint8_t* out, int outStride)
{
    // BGR24 puts the blue byte first in memory, as does BGRA below.
    return ConvertI420(planes, AV_PIX_FMT_BGR24, 3, out, outStride);
}

int IConvertVideo::I420ToRGB32(const KXPlanes& planes, uint8_t* out, int outStride)
{
    return ConvertI420(planes, AV_PIX_FMT_BGRA, 4, out, outStride);
}

int IConvertVideo::I420ToUYVY(const KXPlanes& planes, uint8_t* out, int outStride)
{
    return ConvertI420(planes, AV_PIX_FMT_UYVY422, 2, out, outStride);
}

int IConvertVideo::ConvertToPCM(std::string_view file, const PcmFormat& format, std::string& samples)
{
    // Cleared first, so after a failure the caller holds no samples of an earlier call.
    samples.clear();
    std::vector<uint8_t> bytes, pcm;
    if (!KX_Base64Decode(bytes, file) || !IConvertFFMPEG().DecodeFile(bytes, format, pcm))
        return kFailed;
    KX_Base64Encode(samples, pcm.data(), pcm.size());
    return kOk;
}

IConvertVideo::Rgb IConvertVideo::YUVToRGB(int y, int u, int v)
{
    // The fraction is cut off before clamping. For y = 100, u = 128 and v = 228, red is 240.75 and
    // becomes 240, green is 28.31 and becomes 28, and blue stays 100.
    const auto clamped = [](double value) { return uint8_t(std::clamp(int(value), 0, 255)); };
    const double blueness = u - 128;
    const double redness = v - 128;
    return {clamped(y + 1.4075 * redness), clamped(y - 0.3455 * blueness - 0.7169 * redness),
            clamped(y + 1.779 * blueness)};
}

bool IConvertVideo::IsNonBlack(int y, int u, int v)
{
    // One component of at least 1 is enough: with neutral chroma, a luma of 0 is black and a luma
    // of 1 is not.
    const Rgb rgb = YUVToRGB(y, u, v);
    return rgb.red || rgb.green || rgb.blue;
}

int IConvertVideo::NV21ToRGB24(const uint8_t* y, const uint8_t* chroma, int stride, uint8_t* out, int outStride,
                               KXSize size)
{
    const Image<uint8_t> to{AV_PIX_FMT_BGR24, {FirstRow(out, outStride, size.height)}, {outStride}};
    return Scale({AV_PIX_FMT_NV21, {y, chroma}, {stride, stride}}, to, size) ? kOk : kFailed;
}

int IConvertVideo::NV12ToI420(const uint8_t* y, const uint8_t* chroma, int yStride, int chromaStride, uint8_t* outY,
                              uint8_t* outU, uint8_t* outV, KXSize size)
{
    // Rounded up, so that an odd last column keeps its chroma: a width of 5 gives 3 samples in
    // each row of U and V.
    const int half = (size.width + 1) / 2;
    const Image<uint8_t> to{AV_PIX_FMT_YUV420P, {outY, outU, outV}, {size.width, half, half}};
    return Scale({AV_PIX_FMT_NV12, {y, chroma}, {yStride, chromaStride}}, to, size) ? kOk : kFailed;
}
