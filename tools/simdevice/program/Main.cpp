// Runs a simulated device until it is told to end.
#include "simdevice/Device.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace {

constexpr const char* kUsage = R"(usage: simdevice [OPTION VALUE]...
Prints "port N" and a "recording DESCRIPTOR" line for each recording, then serves until SIGINT or SIGTERM.
A CLIP is FILE:WIDTHxHEIGHT[@RATE], where FILE is *.h264, *.h265 (both without B-frames) or *.mjpeg.

  --port N, --user NAME, --password TEXT    by default any free port, admin, secret
  --channels N        the cameras are dealt out to N channels, up to 128 (by default one each)
  --clip CLIP         adds a camera. These describe the camera added last:
    --sub CLIP        its sub-streams
    --audio FILE      its sound, raw A-law at 8000 Hz
    --overlay FILE    analytics payloads inside its main stream, one for each frame in turn
    --smart FILE      analytics payloads for its smart subscribers
  --smart-interval MS the time between those
  --record SECONDS    gives each channel a recording of this length that begins at 2024-01-01 00:00:00
  --snapshot FILE     a JPEG
  --talk FILE         what the device says in a talk, raw A-law at 8000 Hz

A file of payloads holds each one behind its 32-bit little-endian length.
)";

constexpr int kMaxChannels = 128;
constexpr int kDefaultRate = 25;

// A null sub means that the main clip serves the sub-streams too. The packets in smart go to the
// channel, unlike those of --overlay, which become part of the main clip.
struct Camera {
    std::shared_ptr<sim::Clip> main;
    std::shared_ptr<sim::Clip> sub;
    std::vector<sim::SmartPacket> smart;
};

// With keepsLog off, State::Heard drops talk packets, so they do not pile up in a long run. Zero
// channels means one for each camera, and zero seconds means no recordings.
struct Arguments {
    sim::Options options{.keepsLog = false};
    std::vector<Camera> cameras;
    int channels = 0;
    int recordedSeconds = 0;
};

std::shared_ptr<sim::Clip> ParseClip(const std::string& text)
{
    // The last colon separates the size, so the path may contain colons itself.
    const size_t colon = text.rfind(':');
    int width = 0, height = 0, rate = kDefaultRate;
    // sscanf counts the numbers it read: two for 640x480, which keeps the default rate of 25, and
    // three for 640x480@30. A rate below 1 is refused because frame times are divided by it.
    if (colon == text.npos || std::sscanf(&text[colon], ":%dx%d@%d", &width, &height, &rate) < 2 || rate < 1)
        throw std::invalid_argument("not a clip: " + text);
    return sim::LoadClip(text.substr(0, colon), width, height, rate);
}

std::vector<sim::Bytes> ReadPayloads(const std::string& path)
{
    const sim::Bytes file = sim::ReadFile(path);
    std::vector<sim::Bytes> payloads;
    for (size_t at = 0; at < file.size();) {
        // With a length of 5 at offset 0, the payload covers bytes 4 to 8 and the next length is
        // at 9. A length of 0 gives an empty payload, for which ClipStep sends no analytics.
        const size_t begin = at + sizeof(uint32_t);
        at = begin + sim::Get32(file, at);
        if (at > file.size())
            throw std::invalid_argument(path + " ends inside a payload");
        payloads.emplace_back(file.begin() + begin, file.begin() + at);
    }
    return payloads;
}

// Changes the camera added last, so the order of options on the command line matters.
void DescribeCamera(Camera& camera, const std::string& name, const std::string& value)
{
    if (name == "--sub") {
        camera.sub = ParseClip(value);
    } else if (name == "--audio") {
        camera.main->audio = sim::ReadFile(value);
    } else if (name == "--overlay") {
        // A clip with analytics can no longer use the device framing, so this option also changes
        // the headers of its video.
        camera.main->smart = ReadPayloads(value);
    } else if (name == "--smart") {
        // Each packet takes the size of the main clip, which ParseClip has set by the time a
        // camera exists.
        for (sim::Bytes& payload : ReadPayloads(value))
            camera.smart.push_back({std::move(payload), camera.main->width, camera.main->height});
    } else {
        throw std::invalid_argument("unknown option " + name);
    }
}

// Names that concern the whole device are tried first, and the rest go to the last camera. A value
// that is no number makes std::stoi throw, which main reports like any other wrong option.
void TakeOption(Arguments& arguments, const std::string& name, const std::string& value)
{
    sim::Options& options = arguments.options;
    if (name == "--port")
        options.port = static_cast<uint16_t>(std::stoi(value));
    else if (name == "--user")
        options.user = value;
    else if (name == "--password")
        options.password = value;
    else if (name == "--channels")
        arguments.channels = std::stoi(value);
    else if (name == "--smart-interval")
        options.smartIntervalMs = std::stoi(value);
    else if (name == "--record")
        arguments.recordedSeconds = std::stoi(value);
    else if (name == "--snapshot")
        options.snapshot = sim::ReadFile(value);
    else if (name == "--talk")
        options.talkAudio = sim::ReadFile(value);
    else if (name == "--clip")
        arguments.cameras.push_back({ParseClip(value)});
    else if (!arguments.cameras.empty())
        DescribeCamera(arguments.cameras.back(), name, value);
    else
        throw std::invalid_argument(name + " is unknown or comes before --clip");
}

sim::Options ParseArguments(const std::vector<std::string>& words)
{
    Arguments arguments;
    // Takes words in pairs. A last word without a value is left over here and refused by the check
    // for an odd count below, so a lone --help ends in the usage text.
    for (size_t index = 0; index + 1 < words.size(); index += 2)
        TakeOption(arguments, words[index], words[index + 1]);
    const int count = arguments.channels ? arguments.channels : static_cast<int>(arguments.cameras.size());
    if (words.size() % 2 != 0 || arguments.cameras.empty() || count < 1 || count > kMaxChannels)
        throw std::invalid_argument("needs a value for each option, a clip, and 1 to 128 channels");

    sim::Options& options = arguments.options;
    // The cameras alone decide the channels, so any that Options begins with are removed.
    options.channels.clear();
    for (int channel = 0; channel < count; ++channel) {
        // Two cameras on five channels are dealt out as 0, 1, 0, 1, 0. With fewer channels than
        // cameras, the last cameras go unused. Channels with the same camera share its clips
        // through the pointers.
        const Camera& camera = arguments.cameras[channel % arguments.cameras.size()];
        const sim::ClipPtr sub = camera.sub ? camera.sub : camera.main;
        // The main clip is stream 0, and one sub clip serves the three streams after it.
        options.channels.push_back({{camera.main, sub, sub, sub}, camera.smart});
        if (arguments.recordedSeconds > 0)
            options.recordings.push_back(
                {.channel = channel, .clip = camera.main, .seconds = arguments.recordedSeconds});
    }
    return options;
}

int Serve(const sim::Options& options)
{
    // Blocked before the device's thread starts, so that they come to sigwait.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A new thread inherits this mask. If the device's thread had the signals unblocked, one of
    // them could end the process there before sigwait saw it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    const sim::Device device(options);
    std::cout << "port " << device.Port() << '\n';
    for (size_t index = 0; index < options.recordings.size(); ++index)
        std::cout << "recording " << device.Descriptor(index) << '\n';
    // Output to a pipe is buffered, and the program is about to wait, so without this a reader
    // might not learn the port until the end.
    std::cout.flush();

    int signal = 0;
    sigwait(&signals, &signal);
    for (const std::string& violation : device.Violations())
        std::cerr << "simdevice: " << violation << '\n';
    // Exit codes: 0 for a run without violations, 1 when a client broke a rule, and 2 from main
    // when an exception ended the run.
    return device.Violations().empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        // The braces build the vector of words from a pointer range that leaves out the program's
        // name.
        return Serve(ParseArguments({argv + 1, argv + argc}));
    } catch (const std::exception& error) {
        std::cerr << "simdevice: " << error.what() << "\n\n" << kUsage;
        return 2;
    }
}
