#pragma once

#include "KXCodec/CodecModule.h"
#include "KXMedia/KXVideoCodec.h"
#include "kxbase/ByteReader.h"
#include "kxbase/KXMD5.h"
#include "kxbase/KXMutex.h"
#include "support/Packets.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

// As ffmpeg sums a raw picture.
inline std::string PictureMd5(const CKXPacketPIC& picture)
{
    std::string raw;
    for (int plane : {kPlaneY, kPlaneU, kPlaneV}) {
        for (int row = 0; row < picture.GetPlane(plane).rows; ++row)
            raw +=
                AsText({picture.GetRow(plane, row), size_t(plane == kPlaneY ? picture.Width() : picture.Width() / 2)});
    }
    return KX_MD5Hex(raw);
}

template <class Interface>
KXPtr<Interface> Make()
{
    return KXCast<Interface>(KXCodec_CreateInterface(Interface::kName));
}

// A video decoder, and all that it has emitted. With one thread it holds no picture back.
class Decoding {
public:
    explicit Decoding(int threadCount = 1)
    {
        m_decoder->SetThreadCount(threadCount);
        m_decoder->Connect(this, KXCallback<&Decoding::OnFrame>);
    }
    // A subscriber leaves before it goes: a release lets a decode under way finish on the pool.
    ~Decoding() { m_decoder->Disconnect(this, KXCallback<&Decoding::OnFrame>); }
    Decoding(const Decoding&) = delete;
    Decoding& operator=(const Decoding&) = delete;

    IKXDecoderVideo* operator->() const { return m_decoder.Get(); }

    // Returns when the pool has taken the packet.
    void Feed(const KXPtr<CPacket>& packet, bool display = true)
    {
        EXPECT_EQ(m_decoder->Decode(packet.Get(), display), kOk);
        EXPECT_TRUE(test::WaitFor([&] { return !m_decoder->IsBusy(); }));
    }

    void Feed(const test::Packets& packets)
    {
        for (const KXPtr<CPacket>& packet : packets)
            Feed(packet);
    }

    // Returns when all that was fed has been decoded: the pool takes a packet only then, and this one is refused.
    std::vector<CKXFrame> Frames()
    {
        Feed(CPacket::Create(kFramePredicted, kCodecH264, {}));
        CKXGuard guard(m_lock);
        return m_frames;
    }

private:
    void OnFrame(void*, KXEvent, void* frame, intptr_t)
    {
        CKXGuard guard(m_lock);
        m_frames.push_back(*static_cast<const CKXFrame*>(frame));
    }

    CKXMutex m_lock;
    std::vector<CKXFrame> m_frames;
    const KXPtr<IKXDecoderVideo> m_decoder = Make<IKXDecoderVideo>();
};
