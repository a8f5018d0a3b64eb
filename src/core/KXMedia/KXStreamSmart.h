#pragma once

#include "KXMedia/KXModule.h"

class CKXUrl;

// A channel's analytics results, apart from its video. Each smart packet comes as KXEvent::PacketReceived, on the
// device's thread. The last Release stops it.
class IKXStreamSmart : public IKXEmitter {
public:
    static constexpr char kName[] = "IKXStreamSmart";

    const char* GetName() const override { return kName; }

    // kWrongState while it is started.
    virtual int SetUrl(const CKXUrl& url) = 0;
    virtual int Start() = 0;
    virtual int Stop() = 0;
};
