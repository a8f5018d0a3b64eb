/*
 * Declares the coder for single pictures and the interface object around it. IVideoCodecFFMPEG
 * works in one direction, fixed at construction, and refuses calls for the other with
 * kNotSupported; IVideoCodec holds one from Open to Close.
 */
#pragma once

#include "KXCodec/CodecFFMPEG.h"
#include "KXMedia/KXVideoCodec.h"
#include "kxbase/KXThread.h"

#include <optional>

// Opens itself for each picture, and closes once that picture has been received.
class IVideoCodecFFMPEG final : public ICodecFFMPEG {
public:
    IVideoCodecFFMPEG(bool isEncoder, int codec) : m_isEncoder(isEncoder), m_codec(codec) {}

    int SendPacket(const CPacket* packet);
    int ReceivePicture(KXPtr<CKXPacketPIC>& picture);
    int SendPlanes(const KXPlanes& planes);
    int SendPicture(const CKXPacketPIC* picture, const KXRect* crop);
    int ReceivePacket(KXPtr<CPacket>& packet);

private:
    int OpenEncoder(KXSize size);

    const bool m_isEncoder;
    // An encoder keeps the number it was built with, while a decoder takes over that of each
    // packet sent.
    int m_codec;
    KXSize m_size;
};

class IVideoCodec final : public IKXVideoCodec {
public:
    // Detaches from the pool, which would otherwise keep a callback into a destroyed object.
    ~IVideoCodec() override { Close(); }

    int Open(bool withoutPool, bool encoder, int codec) override;
    int Close() override;
    int Decode(const CPacket* packet, KXPtr<CKXPacketPIC>& picture) override;
    int SendPacket(const CPacket* packet) override;
    int ReceivePicture(KXPtr<CKXPacketPIC>& picture) override;
    int Encode(const KXPlanes& planes, KXPtr<CPacket>& packet) override;
    int EncodeCrop(const CKXPacketPIC* picture, const KXRect* crop, KXPtr<CPacket>& packet) override;
    int SendPicture(const CKXPacketPIC* picture, const KXRect* crop) override;
    int ReceivePacket(KXPtr<CPacket>& packet) override;

private:
    void OnPass(const CKXMessageT* message, uint64_t tick, int* wait);

    // Tells whether the object is open, with or without the pool.
    std::optional<IVideoCodecFFMPEG> m_coder;
    // Null when opened without the pool.
    std::shared_ptr<CKXThreadPool> m_pool;
};
