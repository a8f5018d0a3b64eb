// A video panel in a window like the control's, playing streams of one colour through the real players and decoders.
#pragma once

#include "KXPanel/win/MRVVideoPanel.h"
#include "support/Engine.h"
#include "support/win/TopWindow.h"

#include <map>

class PanelFixture : public testing::Test {
public:
    // What was last asked of each stream with SendRequest, by the width of its picture.
    static inline std::map<int, KXPoint> requests;

protected:
    struct Event {
        PanelEvent code;
        int a = 0;
        int b = 0;

        bool operator==(const Event&) const = default;
    };

    static constexpr test::Area kArea{100, 60, 606, 406};
    static constexpr test::Rgb kBackground{0x31, 0x31, 0x31};
    // As the renderer shows ffmpeg's colours of these names, within kColourTolerance.
    static constexpr test::Rgb kRed{241, 0, 7}, kLime{0, 255, 0}, kBlue{0, 15, 255}, kWhite{255, 255, 255};

    PanelFixture();

    void Open(int count, int split);
    // As the control starts and stops a view.
    void Play(int number, const std::string& colour, const std::string& size = "160x120");
    void Stop(int number);

    // Where a view's cell is on the screen.
    test::Area AreaOf(int number) const;
    testing::AssertionResult Reports(Event event);
    testing::AssertionResult Posts(test::TopWindow::Message message);

    test::Engine engine;
    test::TopWindow top{kArea};
    std::vector<Event> events;
    std::unique_ptr<IMRVVideoPanel> panel;
};
