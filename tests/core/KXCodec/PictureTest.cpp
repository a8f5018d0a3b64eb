/*
 * Sends a picture with four coloured areas through decoding, snapshots, cropping, JPEG encoding
 * and raw conversion, and then reads the colours at its corners. ffmpeg makes the source and also
 * reads back the JPEGs, so the encoder is not judged by the project's own decoder. Bitmap is the
 * common form in which results are compared: a size and tightly packed pixels, reduced to letters
 * for the bright channels. The last test needs no picture and checks single converted values.
 */
#include "Decoding.h"
#include "KXCodec/ConvertVideo.h"
#include "support/Clip.h"
#include "support/Process.h"

namespace {

// Rows of B, G, R.
struct Bitmap {
    KXSize size;
    std::string pixels;

    // The bright channels of a pixel; "?" stands for one that is neither bright nor dark.
    std::string At(int x, int y) const
    {
        std::string colour;
        // Red comes last in memory but is read first, so yellow, stored as 0, 255, 255, reads RG.
        for (int channel : {2, 1, 0}) {
            // Rows follow each other without padding. The last pixel of a 130 by 98 picture starts
            // at (97 * 130 + 129) * 3 = 38217, three bytes before the end. Using at() makes a
            // buffer that is too short throw instead of being read past its end.
            const auto level = uint8_t(pixels.at(size_t((y * size.width + x) * 3 + channel)));
            colour += level > 200 ? std::string(1, "BGR"[channel]) : level < 50 ? "" : "?";
        }
        return colour;
    }

    // The very corners, which is where a wrong stride or a missing row shows.
    std::string Corners() const
    {
        // The order is top left, top right, bottom left, bottom right.
        return At(0, 0) + "," + At(size.width - 1, 0) + "," + At(0, size.height - 1) + "," +
               At(size.width - 1, size.height - 1);
    }
};

constexpr char kCorners[] = "R,G,B,RG";

// One frame that is red, green, blue and yellow, with the borders at 64, 48.
KXPtr<CPacket> Quarters(const std::string& encoding, const std::string& extension, const std::string& size = "130:98")
{
    // The areas are drawn without chroma subsampling and cropped from the top left afterwards, so
    // the borders stay at 64 and 48 whatever size is asked for.
    const std::string source = "color=yellow:s=256x256,format=yuv444p,drawbox=0:0:64:48:red:fill,"
                               "drawbox=64:0:192:48:lime:fill,drawbox=0:48:64:208:blue:fill,crop=" +
                               size + ":0:0";
    return test::VideoPackets(test::Clip("-f lavfi -i " + source + " -frames:v 1 " + encoding, extension)).at(0);
}

Bitmap ReadByFfmpeg(const CPacket& jpeg)
{
    const test::TempFolder folder;
    const std::string path = folder.Path("picture.jpg");
    test::WriteBytes(path, jpeg.Payload());
    const KXSize size{jpeg.GetWidth(), jpeg.GetHeight()};
    // The packet's header gives the size used to find pixels below, so it must first agree with
    // what the JPEG itself says.
    EXPECT_EQ(test::Probe(path, "stream=width,height"), std::to_string(size.width) + "," + std::to_string(size.height));
    return {size, test::Run("ffmpeg -v error -i " + path + " -sws_flags accurate_rnd -f rawvideo -pix_fmt bgr24 -")};
}

Bitmap Snapshot(Decoding& decoder, int format)
{
    KXPtr<CPacket> packet;
    EXPECT_EQ(decoder->Snapshot(packet, format), kOk);
    if (!packet)
        return {};
    EXPECT_EQ(packet->GetMediaType(), format);
    if (format == kCodecJpeg)
        return ReadByFfmpeg(*packet);
    // A raw snapshot is taken as it is, so it must already be B, G, R rows without padding.
    return {{packet->GetWidth(), packet->GetHeight()}, std::string(AsText(packet->Payload()))};
}

KXPtr<CKXPacketPIC> QuartersPicture()
{
    const auto decoder = Make<IKXVideoCodec>();
    // The second argument chooses the direction: false opens the codec for decoding, true for
    // encoding.
    decoder->Open(true, false, kCodecJpeg);
    KXPtr<CKXPacketPIC> picture;
    EXPECT_EQ(decoder->Decode(Quarters("-pix_fmt yuvj420p", "mjpeg").Get(), picture), kOk);
    return picture;
}

TEST(Pictures, EveryPixelFormatKeepsItsColours)
{
    // These cover chroma halved in width only, full chroma and 10-bit samples. B-frames are off in
    // the video encodings.
    const std::pair<const char*, const char*> encodings[] = {
        {"-pix_fmt yuvj422p", "mjpeg"},
        {"-pix_fmt yuvj444p", "mjpeg"},
        {"-pix_fmt yuv422p", "h264"},
        {"-pix_fmt yuv420p10le -x265-params bframes=0:log-level=error", "hevc"},
    };
    for (const auto& [encoding, extension] : encodings) {
        SCOPED_TRACE(encoding);
        Decoding decoder;
        decoder.Feed(Quarters(std::string("-bf 0 ") + encoding, extension));
        ASSERT_EQ(decoder.Frames().size(), 1u);
        EXPECT_EQ(Snapshot(decoder, kSnapshotRgb).Corners(), kCorners);
    }
}

TEST(Pictures, SnapshotsShowTheLastPictureEvenOfAnOddSize)
{
    const std::pair<KXPtr<CPacket>, KXSize> frames[] = {{Quarters("-bf 0 -pix_fmt yuv420p", "h264"), {130, 98}},
                                                        {Quarters("-pix_fmt yuvj444p", "mjpeg", "131:97"), {131, 97}}};
    Decoding decoder;
    KXPtr<CPacket> none;
    EXPECT_EQ(decoder->Snapshot(none, kCodecJpeg), kWrongState);
    for (const auto& [frame, size] : frames) {
        decoder.Feed(frame);
        // This packet gives no picture, so the snapshots that follow must come from the frame
        // before it. Frames() then waits until it has been decoded; without that a snapshot might
        // be taken too early to show anything.
        decoder.Feed(CPacket::Create(kFramePredicted, frame->GetMediaType(), AsBytes("yields no picture")));
        decoder.Frames();
        for (int format : {kSnapshotRgb, int(kCodecJpeg)}) {
            const Bitmap bitmap = Snapshot(decoder, format);
            ASSERT_EQ(bitmap.size, size) << format;
            EXPECT_EQ(bitmap.Corners(), kCorners) << format << " of width " << size.width;
        }
    }
    EXPECT_EQ(decoder->Snapshot(none, kCodecH264), kBadData);
}

TEST(Pictures, CropsGrowToEvenEdgesAndStayInside)
{
    const struct {
        KXRect crop;
        KXSize size;
        // Right and bottom belong to the crop. In the first case columns 3 to 100 grow to 2 to
        // 101, which makes 100, and rows 5 to 60 grow to 4 to 61, which makes 58. In the second,
        // left 71 becomes 70 and the right edge stops at the picture's 130, giving 60; top -9
        // becomes 0 and bottom 30 becomes 31, giving 32.
        const char* corners;
    } cases[] = {{{3, 5, 100, 60}, {100, 58}, kCorners},
                 {{71, -9, 1000, 30}, {60, 32}, "G,G,G,G"},
                 {{-5, 57, 40, INT32_MAX}, {42, 42}, "B,B,B,B"}};
    const KXPtr<CKXPacketPIC> picture = QuartersPicture();
    const auto encoder = Make<IKXVideoCodec>();
    encoder->Open(true, true, kCodecJpeg);
    KXPtr<CPacket> jpeg;
    for (const auto& [crop, size, corners] : cases) {
        ASSERT_EQ(encoder->EncodeCrop(picture.Get(), &crop, jpeg), kOk);
        const Bitmap bitmap = ReadByFfmpeg(*jpeg);
        EXPECT_EQ(bitmap.size, size);
        EXPECT_EQ(bitmap.Corners(), corners);
    }
    // This one lies wholly to the right of the 130 columns, so nothing is left after clipping and
    // the call fails.
    const KXRect outside{200, 0, 300, 50};
    EXPECT_EQ(encoder->EncodeCrop(picture.Get(), &outside, jpeg), kFailed);
}

TEST(Pictures, TheCodecWorksOnlyInTheModeThatItWasOpenedIn)
{
    KXPtr<CKXPacketPIC> picture = QuartersPicture();
    KXPtr<CPacket> jpeg;
    const auto codec = Make<IKXVideoCodec>();
    EXPECT_EQ(codec->Encode(picture->Planes(), jpeg), kWrongState);
    codec->Open(true, true, kCodecJpeg);
    // An open codec refuses a second Open; it changes direction only after the Close below.
    EXPECT_EQ(codec->Open(true, false, kCodecJpeg), kWrongState);
    ASSERT_EQ(codec->Encode(picture->Planes(), jpeg), kOk);
    EXPECT_EQ(codec->Decode(jpeg.Get(), picture), kNotSupported);

    codec->Close();
    codec->Open(true, false, kCodecJpeg);
    EXPECT_EQ(codec->EncodeCrop(picture.Get(), nullptr, jpeg), kNotSupported);
    EXPECT_EQ(codec->Decode(jpeg.Get(), picture), kOk);
    jpeg->SetPayloadLength(3);
    EXPECT_EQ(codec->Decode(jpeg.Get(), picture), kBadData);
    // The payload is still cut to three bytes, yet the answer changes from kBadData to
    // kBadArgument: the size in the header is checked before the data.
    jpeg->SetWidth(0);
    EXPECT_EQ(codec->Decode(jpeg.Get(), picture), kBadArgument);
}

TEST(Pictures, TheConverterFillsExactBuffersInItsByteOrders)
{
    const KXPtr<CKXPacketPIC> picture = QuartersPicture();
    const auto converter = Make<IKXConvertVideo>();
    const size_t pixels = 130 * 98;

    std::vector<uint8_t> out(pixels * 3);
    // A negative stride writes the rows bottom up, while the pointer still names the start of the
    // buffer and not its last row. The corners therefore come out with top and bottom exchanged.
    ASSERT_EQ(converter->I420ToRGB24(picture->Planes(), out.data(), -130 * 3), kOk);
    EXPECT_EQ((Bitmap{{130, 98}, std::string(AsText(out))}.Corners()), "B,RG,R,G");
    EXPECT_EQ(converter->I420ToRGB24(picture->Planes(), nullptr, 130 * 3), kBadArgument);

    out = std::vector<uint8_t>(pixels * 4);
    ASSERT_EQ(converter->I420ToRGB32(picture->Planes(), out.data(), 130 * 4), kOk);
    // The last four bytes are viewed as a picture of one pixel; At reads three of them and leaves
    // the fourth alone. Yellow there shows that the conversion reached the very end of the buffer.
    EXPECT_EQ((Bitmap{{1, 1}, std::string(AsText(out).substr(out.size() - 4))}.At(0, 0)), "RG");

    out = std::vector<uint8_t>(pixels * 2);
    ASSERT_EQ(converter->I420ToUYVY(picture->Planes(), out.data(), 130 * 2), kOk);
    const uint8_t* luma = picture->GetRow(kPlaneY, 0);
    // Two neighbouring pixels share one U and one V, stored as U, Y, V, Y.
    EXPECT_EQ(std::vector(out.begin(), out.begin() + 4),
              (std::vector{*picture->GetRow(kPlaneU, 0), luma[0], *picture->GetRow(kPlaneV, 0), luma[1]}));
}

TEST(Pictures, SinglePixelsAreConvertedOverTheFullRange)
{
    const auto rgb = [](int y, int u, int v) {
        const IConvertVideo::Rgb pixel = IConvertVideo::YUVToRGB(y, u, v);
        return std::array<int, 3>{pixel.red, pixel.green, pixel.blue};
    };
    // Over the full range a luma of 16 stays 16 instead of turning black. Results are held within
    // 0 to 255: in the next line red and blue would pass 255, and green comes to about 120.6,
    // which is cut to 120.
    EXPECT_EQ(rgb(16, 128, 128), (std::array{16, 16, 16}));
    EXPECT_EQ(rgb(255, 255, 255), (std::array{255, 120, 255}));
    EXPECT_EQ(rgb(76, 85, 255), (std::array{254, 0, 0}));
}

} // namespace
