#pragma once

#include "kxbase/KXInterface.h"
#include "kxbase/KXUrl.h"

// The data of state events. Each emitter fills what its event needs; a receiver reads it only during the call.
// IKXState is the first base, so a receiver that wants only the value may take the data for an IKXState.
class CKXMsg : public IKXState {
public:
    CKXMsg() = default;
    explicit CKXMsg(int value) { SetValue(value); }

    // In file events the two words are a borrowed path and a borrowed CKXTime or CKXFileDesc.
    const char* Text() const { return reinterpret_cast<const char*>(first); }
    void SetText(const char* text) { first = reinterpret_cast<intptr_t>(text); }
    template <class T>
    const T* Extra() const
    {
        return reinterpret_cast<const T*>(second);
    }
    void SetExtra(const void* extra) { second = reinterpret_cast<intptr_t>(extra); }

    CKXUrl url;
    // In session events they are numbers; KXEvent::TalkCodec has the codec in the first.
    intptr_t first = 0;
    intptr_t second = 0;
};
