// What the simulated device holds and how it behaves. Channels and streams count from 0.
#pragma once

#include "simdevice/Clip.h"
#include "simdevice/DateTime.h"

#include <array>
#include <chrono>
#include <map>
#include <optional>

namespace sim {

inline constexpr int kStreamsPerChannel = 4;

// One result of the analytics, about a picture of this size.
struct SmartPacket {
    Bytes payload;
    int width = 0;
    int height = 0;
};

struct Channel {
    // The main stream, then the sub-streams. One without a clip opens but stays silent.
    std::array<ClipPtr, kStreamsPerChannel> streams;

    // Sent in turn to each smart subscriber, for ever.
    std::vector<SmartPacket> smart;
};

// HalfSpeed is a network that cannot keep up: the frames still declare their clip's rate.
enum class Pace { RealTime, FullSpeed, HalfSpeed };

// A video, or a picture when `jpeg` is set. Its start cluster is its place in Options::recordings plus 1, on kDisk.
struct Recording {
    static constexpr uint8_t kDisk = 1;

    int channel = 0;
    DateTime start;
    ClipPtr clip;
    int seconds = 0; // 0: as long as the clip, which otherwise repeats
    int kind = 0;    // 0 scheduled; 1, 2 or 4 an event
    Bytes jpeg;
    std::optional<Pace> pace; // how it is played back, when not as Options::playbackPace says

    DateTime End() const;
    uint32_t Kilobytes() const;
};

// Where media is cut. Equal bounds cut at a fixed size, others at random.
struct Cutting {
    size_t minBody = 32768;
    size_t maxBody = 32768;
    bool acrossFrames = false; // a packet may end one frame and begin the next; never in sessions and smart streams
    size_t maxWrite = 0;       // when set, everything leaves in TCP segments of 1 to this many bytes
    unsigned seed = 1;
};

// The zuta sessions: one connection each, opened by a set-up.
struct SessionOptions {
    uint8_t setupCommand = 0xA9; // 0x64: an older device
    uint8_t setupStatus = 0;     // 1: sessions are not supported
    uint8_t encryptionMode = 0;  // only announced
    bool checkBlock = true;
    uint16_t talkAbilities = 1; // bit 0 A-law, 1 mu-law, 4 AAC, 5 PCM
    bool rawTalkAudio = false;
    size_t mediaPrefix = 0;              // bytes to skip at the front of each media message
    std::map<uint8_t, uint8_t> refusals; // by command: the status to answer instead of obeying
};

enum class Protocol { V10, V20, V25 };

// How a device speaks in a talk, at 8000 Hz. G.726 at 32 kbit/s is packed from the high bits, at 40 kbit/s from the
// low ones.
enum class Voice { ALaw, MuLaw, Pcm, G726, G726LowFirst };

struct Options {
    uint16_t port = 0; // 0: the system picks one
    std::string user = "admin";
    std::string password = "secret";
    std::string serial = "SIM0000001";
    std::string name = "Simulated recorder";
    std::string relayId;                // when set, a relay handshake must name it
    std::optional<uint8_t> refuseLogin; // the reason; otherwise a wrong password gives 0 and a wrong user 1

    Protocol protocol = Protocol::V25; // the answer to the version probe
    uint8_t secureMode = 0;            // only announced
    uint8_t typeCode = 51;
    bool extendedAbilities = true;
    bool acknowledgesServiceBind = true;
    Bytes loginItems;                     // further ability items (see Item) in the login answer
    Bytes abilityItems;                   // and in the ability block
    std::map<uint8_t, Bytes> information; // by code: replaces or adds the answer to an information query
    std::map<uint32_t, Bytes> items;      // by type: the same for item queries

    // The network record. Datagrams for multicast go to the group at the port plus the channel.
    uint16_t udpPort = 0;
    std::string multicastGroup = "239.255.42.42";
    uint16_t multicastPort = 0;

    std::vector<Channel> channels = std::vector<Channel>(4);
    int extraChannels = 0; // how many of the last channels are extra (digital) ones

    // Every live stream begins with its clip's first frame, dated liveStart or else now.
    std::optional<DateTime> liveStart;
    Pace livePace = Pace::RealTime;
    bool liveRepeats = true;
    bool obeysKeyFrameRequests = true; // by skipping to the clip's next key frame
    int smartIntervalMs = 500;

    // A search finds the videos that overlap its span: all for record type 0 or 255, else those of that kind.
    // Type 9 finds the pictures. Backward play sends key frames only, with the 20-byte header, which holds their time.
    // With a zone, the times of recordings are UTC and the device speaks of them in the zone's time.
    std::vector<Recording> recordings;
    std::optional<Zone> zone;
    // A page holds this many of the first, or with newestFirst the last, recordings of the span, in that order.
    size_t recordsPerPage = 80;
    bool newestFirst = false;
    size_t recordsPerPacket = 0; // when set, an answer comes in packets of this many records
    // Each answer to a search leaves this long after it, and after the answers before it.
    std::chrono::milliseconds searchDelay{0};
    Pace playbackPace = Pace::FullSpeed;
    bool playsNothing = false; // a play or download is answered by its end alone

    Bytes snapshot;  // the JPEG of a snapshot session
    Bytes talkAudio; // in talkVoice, repeated in real time to whoever talks
    Voice talkVoice = Voice::ALaw;
    bool firmwareFails = false;
    std::optional<uint32_t> firmwareRefusedAtBlock;    // answers that block with "error", and takes no more
    Bytes configuration = ToBytes("factory settings"); // exported; replaced by an import
    std::map<uint8_t, Bytes> certificates;             // the same for the extended transfers, by their value

    // Each request of the device protocol is obeyed this long after it has come; media, once begun, is not slowed.
    int answerDelayMs = 0;

    Cutting cutting;
    SessionOptions sessions;
    bool keepsLog = true; // off for long runs

    // Gives the device `count` channels that all show these clips.
    Options& Serve(int count, const ClipPtr& main, const ClipPtr& sub = nullptr);
};

// An ability item: type, length, data.
Bytes Item(uint32_t type, ByteView data);

} // namespace sim
