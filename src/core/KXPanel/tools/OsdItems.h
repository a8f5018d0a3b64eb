#pragma once

#include "KXPanel/tools/OsdText.h"

// The clock and the channel name. Each shows from when it is armed until it is cleared, whatever tool is current.
class OsdItems {
public:
    struct Item : OsdText {
        bool armed = false;
    };

    Item& Time() { return m_time; }
    Item& ChannelName() { return m_channelName; }

    bool Press(KXPoint point);
    bool IsGrabbed() const { return m_grabbed != nullptr; }
    void Drag(const MouseDrag& drag);
    void Rescale(KXSize from, KXSize to);

    // Sets the clock to the local time first.
    void Draw(Canvas& canvas, const OsdFont& font, KXSize client, KXSize picture);

private:
    Item m_time;
    Item m_channelName;
    Item OsdItems::*m_grabbed = nullptr;
};
