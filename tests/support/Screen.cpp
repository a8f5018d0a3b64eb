/*
 * Sees and operates the display through command-line tools: each capture or input event is one
 * shell command. A capture arrives as a binary pixmap, which Picture keeps whole and reads pixels
 * from in place. ScreenShows takes new captures until its condition holds or time runs out, and on
 * failure saves the last one as a PNG.
 */
#include "support/Screen.h"

#include "support/Process.h"
#include "support/Wait.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace test {
namespace {

constexpr size_t kBytesPerPixel = 3;

// Wine merges moves that it reads together, so each gets a moment of its own.
std::string MoveTo(Point point)
{
    return " mousemove " + std::to_string(point.x) + " " + std::to_string(point.y) + " sleep 0.03";
}

// The file is named after the running test, so a second failure in the same test overwrites the
// first picture. Names of parameterised tests contain slashes, which would otherwise become
// folders.
std::string KeepAsEvidence(const Picture& picture)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "screen";
    std::replace(name.begin(), name.end(), '/', '-');
    const std::string path = SourcePath("build/screenshots/" + name + ".png");
    picture.SavePng(path);
    return path;
}

} // namespace

// The channel that differs most decides: (255,0,0) and (230,30,30) differ by 25, 30 and 30, so
// they are near at a tolerance of 30 but not at 29.
bool Rgb::IsNear(Rgb other, int tolerance) const
{
    return std::max({std::abs(red - other.red), std::abs(green - other.green), std::abs(blue - other.blue)}) <=
           tolerance;
}

std::ostream& operator<<(std::ostream& out, Rgb colour)
{
    return out << "RGB(" << colour.red << "," << colour.green << "," << colour.blue << ")";
}

Picture Picture::Load(const std::string& nativePath)
{
    return Picture(
        Run("ffmpeg -v error -i " + Quote(nativePath) + " -frames:v 1 -pix_fmt rgb24 -c:v ppm -f rawvideo -"));
}

Picture::Picture(std::string portablePixmap) : m_pixmap(std::move(portablePixmap))
{
    constexpr size_t kLongestHead = 32;
    std::string magic;
    std::istringstream(m_pixmap.substr(0, kLongestHead)) >> magic >> m_width >> m_height;
    const size_t pixelBytes = kBytesPerPixel * m_width * m_height;
    // The header takes some bytes itself, so a pixmap no larger than its pixels is cut short.
    if (magic != "P6" || pixelBytes >= m_pixmap.size())
        throw std::runtime_error("not a whole pixmap");
    // Counting back from the end spares parsing the rest of the header: a 2 by 2 picture in 23
    // bytes has 12 bytes of pixels, which start at 11.
    m_firstPixel = m_pixmap.size() - pixelBytes;
}

Rgb Picture::At(Point point) const
{
    if (point.x < 0 || point.y < 0 || point.x >= m_width || point.y >= m_height)
        throw std::out_of_range("a point outside the picture");
    const char* pixel = m_pixmap.data() + m_firstPixel + kBytesPerPixel * (point.y * m_width + point.x);
    return {uint8_t(pixel[0]), uint8_t(pixel[1]), uint8_t(pixel[2])};
}

// The area is clipped to the picture, so At never throws here, and an area wholly outside gives 0.
int Picture::Count(Rgb colour, Area area, int tolerance) const
{
    int count = 0;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, m_height); ++y) {
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, m_width); ++x)
            count += At({x, y}).IsNear(colour, tolerance);
    }
    return count;
}

void Picture::SavePng(const std::string& nativePath) const
{
    const TempFolder folder;
    WriteText(folder.Path("picture.ppm"), m_pixmap);
    Run("mkdir -p \"$(dirname " + Quote(nativePath) + ")\" && convert " + Quote(folder.Path("picture.ppm")) + " " +
        Quote(nativePath));
}

Picture Screenshot()
{
    // A depth of 8 gives one byte per channel, which Picture's offsets rely on.
    return Picture(Run("import -silent -window root -depth 8 ppm:-"));
}

testing::AssertionResult ScreenShows(const std::function<bool(const Picture&)>& condition,
                                     std::chrono::milliseconds limit)
{
    // Lives outside the lambda so that the final capture survives the wait. Reading it on failure
    // relies on the condition having been called at least once.
    std::optional<Picture> last;
    if (WaitFor([&] { return condition(last.emplace(Screenshot())); }, limit))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the screen is kept in " << KeepAsEvidence(*last);
}

testing::AssertionResult ScreenShows(Point point, Rgb colour, int tolerance)
{
    Rgb seen;
    auto result =
        ScreenShows([&](const Picture& screen) { return (seen = screen.At(point)).IsNear(colour, tolerance); });
    // The colour last seen is added to a success too, which explains a failed EXPECT_FALSE.
    return result << "; (" << point.x << "," << point.y << ") is " << seen << ", expected " << colour;
}

void Mouse::Move(Point to)
{
    Run("xdotool" + MoveTo(to));
}

// The values of Button are X button numbers and go to xdotool unchanged; the wheel is 4 and 5.
void Mouse::Press(Point at, Button button)
{
    Run("xdotool" + MoveTo(at) + " mousedown " + std::to_string(button));
}

void Mouse::Release(Point at, Button button)
{
    Run("xdotool" + MoveTo(at) + " mouseup " + std::to_string(button));
}

void Mouse::Click(Point at, Button button)
{
    Run("xdotool" + MoveTo(at) + " click " + std::to_string(button));
}

void Mouse::DoubleClick(Point at)
{
    Run("xdotool" + MoveTo(at) + " click --repeat 2 --delay 30 1");
}

void Mouse::Drag(Point from, Point to)
{
    constexpr int kSteps = 4;
    Press(from);
    // Multiplying before dividing makes the last step land exactly on the target: from 0 to 10 the
    // stops are 2, 5, 7 and 10.
    for (int step = 1; step <= kSteps; ++step)
        Move({from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps});
    Release(to);
}

void Keyboard::Press(const std::string& key)
{
    Run("xdotool key " + Quote(key));
}

void Keyboard::Type(const std::string& text)
{
    // The double dash ends the options, so text that starts with a dash is typed.
    Run("xdotool type -- " + Quote(text));
}

} // namespace test
