#pragma once

#include "KXMedia/KXPicture.h"

// A decoded frame: the packet, the smart packet of the same moment, and the picture. Copies share all three.
class CKXFrame : public CKXObject {
public:
    void Clear() { *this = CKXFrame(); }
    void Copy(const CKXFrame& other) { *this = other; }
    void SetPacket(CPacket* newPacket) { packet = KXRetain(newPacket); }
    void SetSmartPacket(CPacket* newPacket) { smartPacket = KXRetain(newPacket); }
    void SetPicture(CKXPacketPIC* newPicture) { picture = KXRetain(newPicture); }
    // Copies the planes.
    int SetPictureI420(const KXPlanes* planes);

    KXPtr<CPacket> packet;
    KXPtr<CPacket> smartPacket;
    KXPtr<CKXPacketPIC> picture;
    // The flag given to the decoder with the packet: whether the picture is to be shown.
    bool display = true;
};
