// The video interfaces of the codec module.
#pragma once

#include "KXMedia/KXFrame.h"
#include "KXMedia/KXGeometry.h"
#include "KXMedia/KXModule.h"

#include <string>
#include <string_view>

// In a snapshot's header this codec number means rows of B, G, R; everywhere else it is H.265.
inline constexpr int kSnapshotRgb = 35;

// Decodes on a shared pool, and emits each picture there as KXEvent::FrameDecoded.
class IKXDecoderVideo : public IKXEmitter {
public:
    static constexpr char kName[] = "IKXDecodeVideo";

    const char* GetName() const override { return kName; }
    const char* GetType() const override { return "video"; }

    // kFull while a packet is pending.
    virtual int FlushHeld() = 0;
    // Returns at once; the packet replaces one that is still pending. A smart packet is held for the next frame that
    // is to be displayed.
    virtual int Decode(CPacket* packet, bool display) = 0;
    virtual bool IsBusy() const = 0;
    // True from a key frame for which the decode budget had no room until one for which it has.
    virtual bool AwaitsRoom() const { return false; }
    // The last picture, as kCodecJpeg or kSnapshotRgb.
    virtual int Snapshot(KXPtr<CPacket>& picture, int format) = 0;
    // Forgets the pictures that are still inside the decoder.
    virtual int Flush() = 0;

    // These three take effect at the next key frame. Strategy 0 spends fewer threads, and so holds back fewer
    // pictures; a thread count of 0 is chosen from size and rate.
    virtual int SetStrategy(int strategy) = 0;
    virtual int SetThreadCount(int count) = 0;
    virtual int SetOption(bool allowHardware) = 0;

    // Whom to tell, on the pool's thread, that a pending packet was taken, so that a feeder need not poll IsBusy.
    // The callback gets no event of its own, must not block, and is removed by a null one.
    virtual void SetReadyCallback(void* user, KXSignalCallback callback) = 0;
};

// Codes one picture at a time on the caller's thread. Only JPEG is encoded.
// Opened with the pool, it also emits KXEvent::TimerFired on each pass of a decoder worker, with the pass's message
// as data and the address of its int wait as param, so that a subscriber can do its work there.
class IKXVideoCodec : public IKXEmitter {
public:
    static constexpr char kName[] = "IKXVideoCodec";

    const char* GetName() const override { return kName; }
    const char* GetType() const override { return "video"; }

    virtual int Open(bool withoutPool, bool encoder, int codec) = 0;
    virtual int Close() = 0;

    virtual int Decode(const CPacket* packet, KXPtr<CKXPacketPIC>& picture) = 0;
    virtual int SendPacket(const CPacket* packet) = 0;
    virtual int ReceivePicture(KXPtr<CKXPacketPIC>& picture) = 0;

    // A crop's edges are moved outwards to even positions and clipped; null takes the whole picture.
    virtual int Encode(const KXPlanes& planes, KXPtr<CPacket>& packet) = 0;
    virtual int EncodeCrop(const CKXPacketPIC* picture, const KXRect* crop, KXPtr<CPacket>& packet) = 0;
    virtual int SendPicture(const CKXPacketPIC* picture, const KXRect* crop) = 0;
    virtual int ReceivePacket(KXPtr<CPacket>& packet) = 0;
};

// One for the process; any thread may use it.
class IKXConvertVideo : public IKXInterface {
public:
    static constexpr char kName[] = "IKXConvertVideo";

    enum class SampleFormat { Unsigned8, Signed16, Signed32, Float };
    struct PcmFormat {
        int sampleRate = 8000;
        int channels = 1;
        SampleFormat sampleFormat = SampleFormat::Signed16;
    };

    const char* GetName() const override { return kName; }
    virtual const char* GetType() const { return "video"; }
    const char* GetScheme() const override { return GetType(); }

    // The bytes of a pixel are B, G, R (and a fourth), or U, Y, V, Y for a pair. With a negative stride the first row
    // goes to the end of the buffer.
    virtual int I420ToRGB24(const KXPlanes& planes, uint8_t* out, int outStride) = 0;
    virtual int I420ToRGB32(const KXPlanes& planes, uint8_t* out, int outStride) = 0;
    virtual int I420ToUYVY(const KXPlanes& planes, uint8_t* out, int outStride) = 0;
    // From the Base64 text of an audio file to that of its samples.
    virtual int ConvertToPCM(std::string_view file, const PcmFormat& format, std::string& samples) = 0;
};
