// The rig's display, as a person has it: eyes, a mouse and a keyboard. Coordinates are screen pixels.
#pragma once

#include "support/Wait.h"

#include <gtest/gtest.h>

#include <iosfwd>
#include <string>

namespace test {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;

    bool IsNear(Rgb other, int tolerance) const;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, Rgb colour);

struct Point {
    int x = 0;
    int y = 0;
};

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // The point at these fractions of the width and the height.
    Point At(double across, double down) const { return {x + int(width * across), y + int(height * down)}; }
    Point Centre() const { return At(0.5, 0.5); }
};

// Enough for video compression and the renderer's colour adjustment.
inline constexpr int kColourTolerance = 32;

class Picture {
public:
    // Any picture file that ffmpeg reads.
    static Picture Load(const std::string& nativePath);
    explicit Picture(std::string portablePixmap);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Rgb At(Point point) const;
    int Count(Rgb colour, Area area, int tolerance = kColourTolerance) const;
    void SavePng(const std::string& nativePath) const;

private:
    std::string m_pixmap;
    size_t m_firstPixel = 0;
    int m_width = 0;
    int m_height = 0;
};

Picture Screenshot();

// Wait for the screen. A failure keeps the last screenshot in build/screenshots/ and names it.
testing::AssertionResult ScreenShows(const std::function<bool(const Picture&)>& condition,
                                     std::chrono::milliseconds limit = kPatience);
testing::AssertionResult ScreenShows(Point point, Rgb colour, int tolerance = kColourTolerance);

struct Mouse {
    enum Button { Left = 1, Middle, Right, WheelUp, WheelDown };

    static void Move(Point to);
    static void Press(Point at, Button button = Left);
    static void Release(Point at, Button button = Left);
    static void Click(Point at, Button button = Left);
    static void DoubleClick(Point at);
    static void Drag(Point from, Point to);
};

struct Keyboard {
    // An X key name: "Escape", "Return", "alt+s".
    static void Press(const std::string& key);
    static void Type(const std::string& text);
};

} // namespace test
