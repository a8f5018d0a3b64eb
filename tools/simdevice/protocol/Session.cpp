/*
 * Plays the device's side of one session: it answers the set-up, checks each later request, obeys
 * it and reports a status. Handle runs the steps in order: teardown, Allows, the form of the
 * request, refusals set in the options, Admit for commands with credentials, then Obey and Answer.
 * What Obey starts to send becomes the single m_feed, which Pump drives and a new stream replaces.
 * Allows guards the state that later steps use without a check, such as the open file and the
 * running upload.
 */
#include "simdevice/protocol/Session.h"

#include "simdevice/media/LiveSources.h"
#include "simdevice/media/RecordingSource.h"
#include "simdevice/protocol/Archive.h"

#include <algorithm>

namespace sim {
namespace {

// The first byte of a message in either direction. kMedia and kEndOfFile are only sent, and Allows
// lets neither in as a request.
enum SessionCommand : uint8_t {
    kHeartbeat = 0x00,
    kPlayLive = 0x01,
    kOpenByName = 0x02,
    kOpenByTime = 0x03,
    kSeek = 0x05,
    kPause = 0x06,
    kTeardown = 0x07,
    kEndOfFile = 0x08,
    kSwitch = 0x09,
    kResume = 0x0A,
    kOpenTalk = 0x0B,
    kAudioToDevice = 0x0C,
    kAudioFromDevice = 0x0D,
    kMakeKeyFrame = 0x0E,
    kBitRate = 0x0F,
    kValuePair = 0x10,
    kSnapshot = 0x11,
    kOpenUpload = 0x12,
    kEndUpload = 0x13,
    kShortCommand = 0x14,
    kSpeed = 0x15,
    kMedia = 0xA0,
    kTalkAudio = 0xA2,
    kUploadData = 0xA4,
    kSetup = 0xA9,
    kExtended = 0xFE,
};

// Put in byte 11 of a reply.
enum Status : uint8_t { kOk = 0, kWrongPassword = 1, kWrongUser = 2, kNotFound = 31 };
enum UploadReport : uint8_t { kReceived = 1, kWriting = 2, kSucceeded = 3, kFailed = 4 };

constexpr size_t kCheckBlockSize = 32;
constexpr size_t kSnapshotBlocksSize = 32;
constexpr size_t kStartCodeSize = 4;
constexpr size_t kLengthOffset = 11;

bool IsAnyOf(uint8_t command, std::initializer_list<uint8_t> commands)
{
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

// Decides three things: that the request has a body, that Admit runs before it is obeyed, and that
// it may come before the user is known.
bool CarriesCredentials(uint8_t command)
{
    return IsAnyOf(command, {kPlayLive, kOpenByName, kOpenByTime, kOpenTalk, kSnapshot, kOpenUpload});
}

size_t BodySize(ByteView header)
{
    // Talk audio has a 32-bit length where the others have 16 bits.
    if (header[0] == kTalkAudio)
        return Get32(header, kLengthOffset);
    // Byte 11 is a length for these commands only. A seek keeps its time there and a switch its
    // stream, and reading those as a length would leave the link waiting for bytes that never
    // come.
    const bool hasBody = CarriesCredentials(header[0]) || IsAnyOf(header[0], {kUploadData, kExtended});
    return hasBody ? Get16(header, kLengthOffset) : 0;
}

// Without the check block.
ByteView BodyOf(const Request& request)
{
    return request.Body().first(BodySize(request.bytes));
}

} // namespace

bool Session::IsSetup(const Request& request)
{
    // The upper bound on byte 9 makes the constructor's cast to Kind valid.
    return request.Command() == kSetup && request[9] <= static_cast<uint8_t>(Kind::Upload);
}

Session::Session(State& state, std::shared_ptr<Link> link, const Request& setup)
    : m_state(state), m_link(std::move(link)), m_kind(static_cast<Kind>(setup[9]))
{
    const SessionOptions& options = state.options.sessions;
    m_checkSize = options.checkBlock ? kCheckBlockSize : 0;
    // The options can make the reply differ from a plain success. The session then stays in place,
    // but Allows turns down whatever follows except a teardown, which Handle takes first.
    m_accepted = options.setupCommand == kSetup && options.setupStatus == kOk && options.encryptionMode == 0;

    Bytes reply(kHeaderSize);
    reply[0] = options.setupCommand;
    reply[9] = options.setupStatus;
    reply[10] = options.encryptionMode;
    reply[11] = options.checkBlock;
    m_link->Send(reply);
}

size_t Session::RequestSize(ByteView header) const
{
    // A refused client may not have read whether check blocks are in use, so none is waited for.
    const bool checked = m_accepted && !IsAnyOf(header[0], {kTalkAudio, kUploadData});
    // With check blocks in use, a heartbeat is the header plus 32 bytes, while talk audio and
    // upload data end with their body.
    return kHeaderSize + BodySize(header) + (checked ? m_checkSize : 0);
}

void Session::Handle(const Request& request)
{
    const uint8_t command = request.Command();
    // Taken before Allows, so that a session whose set-up failed can still be ended. It gets no
    // reply.
    if (command == kTeardown) {
        m_feed.reset();
        return m_link->CloseWhenSent();
    }
    if (!Allows(request))
        return m_state.Violation(request, "not allowed in this session, or not yet");
    const ByteView check = request.Body().subspan(BodyOf(request).size());
    // Bytes 9 and 10 and the whole check block must be zero. A breach is recorded, but the request
    // is still obeyed.
    if (Get16(request.bytes, 9) != 0 || std::any_of(check.begin(), check.end(), std::identity()))
        m_state.Violation(request, "a plain request with an enciphered length or a check value");

    const auto& refusals = m_state.options.sessions.refusals;
    // Comes before Admit and Obey, so a refusal from the options changes nothing in the session.
    // It is sent even for commands that Answer passes over in silence.
    if (const auto refusal = refusals.find(command); refusal != refusals.end())
        return m_link->Send(Message(command, refusal->second));
    const uint8_t admission = CarriesCredentials(command) ? Admit(request) : uint8_t{kOk};
    Answer(request, admission == kOk ? Obey(request) : admission);
}

bool Session::Allows(const Request& request) const
{
    const uint8_t command = request.Command();
    if (!m_accepted)
        return false;
    if (IsAnyOf(command, {kHeartbeat, kExtended}))
        return true;

    // A live session that is opened without data has named no user yet, and may be refused a request like any other.
    if (m_kind == Kind::Live)
        return IsAnyOf(command, {kPlayLive, kSwitch, kMakeKeyFrame, kValuePair, kShortCommand});
    // In the other kinds of session, the first request has to be one with credentials that prove
    // right.
    if (!m_admitted && !CarriesCredentials(command))
        return false;
    switch (m_kind) {
    case Kind::File:
        // Seek uses m_file without a test, so a file must have been opened before.
        return IsAnyOf(command, {kOpenByName, kOpenByTime}) ||
               (m_file && IsAnyOf(command, {kSeek, kPause, kResume, kBitRate, kSpeed}));
    case Kind::Talk: return IsAnyOf(command, {kOpenTalk, kAudioToDevice, kAudioFromDevice, kTalkAudio});
    case Kind::Snapshot: return command == kSnapshot;
    // TakeUploadData and EndUpload use m_upload without a test. EndUpload clears it, so data that
    // comes after the end is turned down here.
    default: return command == kOpenUpload || (m_upload && IsAnyOf(command, {kUploadData, kEndUpload}));
    }
}

uint8_t Session::Admit(const Request& request)
{
    ByteView body = BodyOf(request);
    if (request.Command() == kSnapshot)
        body = body.subspan(std::min(body.size(), kSnapshotBlocksSize));
    // The user and the password each end in a zero, as in "user", 0, "pass", 0. An empty body
    // fails the count, so back() is not reached for it.
    if (std::count(body.begin(), body.end(), 0) != 2 || body.back() != 0)
        m_state.Violation(request, "the credentials are not two terminated texts");

    const Credentials credentials = CheckCredentials(m_state.options, body);
    // Set anew each time: wrong credentials take back an admission given earlier in the session.
    m_admitted = credentials == Credentials::Right;
    return m_admitted ? kOk : credentials == Credentials::WrongUser ? kWrongUser : kWrongPassword;
}

uint8_t Session::Obey(const Request& request)
{
    const Options& options = m_state.options;
    switch (request.Command()) {
    case kPlayLive: return PlayLive(static_cast<int>(Get16(request.bytes, 13)) - 1, request[16], request[15] == 1);
    // A switch names no channel and stays on the current one. It also sets a held picture flowing
    // again.
    case kSwitch: return PlayLive(m_channel, request[11], true);
    case kOpenByName:
    case kOpenByTime: return OpenFile(request);
    case kSeek: Seek(DateTime::Unpack(Get32(request.bytes, 11))); break;
    case kSpeed: Steer(request); break;
    case kTalkAudio: m_state.Heard(BodyOf(request)); break;
    case kOpenUpload: OpenUpload(request); break;
    case kUploadData: TakeUploadData(request); break;
    case kEndUpload: EndUpload(request); break;

    case kAudioFromDevice:
        // A zero in byte 13 replaces the microphone with a feed that has no source.
        Stream(request[13] ? MakeMicrophone(Framing::PassThrough, options) : nullptr, Pace::RealTime);
        break;
    case kSnapshot:
        if (options.snapshot.empty())
            return kNotFound;
        Stream(MakeStill(WritePicture(options.snapshot, NowMs())), Pace::FullSpeed);
        break;
    case kMakeKeyFrame:
        if (m_feed && options.obeysKeyFrameRequests)
            m_feed->SkipToKeyFrame();
        break;
    case kPause:
    case kResume:
        if (m_feed)
            m_feed->Pause(request.Command() == kPause);
        break;
    }
    // Commands without a case above, such as a heartbeat, change nothing and count as done.
    return kOk;
}

void Session::Answer(const Request& request, uint8_t status)
{
    const uint8_t command = request.Command();
    // Upload data and the end of an upload are answered by Report instead.
    if (IsAnyOf(command, {kTalkAudio, kUploadData, kEndUpload}))
        return;

    Bytes reply = Message(command, status);
    if (command == kPlayLive) {
        reply[12] = request[15];
    } else if (command == kOpenTalk) {
        Put16(reply, 12, m_state.options.sessions.talkAbilities);
        reply[14] = m_state.options.sessions.rawTalkAudio;
    } else if (command == kExtended) { // comes back as it was sent
        reply = request.bytes;
        // The length takes in the check block too: 20 bytes of body and 32 of check make 52.
        Put16(reply, 9, request.Body().size());
    }
    m_link->Send(reply);
}

Bytes Session::Message(uint8_t command, uint8_t status) const
{
    Bytes message(kHeaderSize + m_checkSize);
    message[0] = command;
    // Announces the check block at the end of the message, which stays all zeros.
    Put16(message, 9, m_checkSize);
    message[11] = status;
    return message;
}

void Session::Stream(std::unique_ptr<Source> source, Pace pace)
{
    const size_t prefix = m_state.options.sessions.mediaPrefix;
    // The prefix is room between header and media, and its size goes into byte 16. Only a file
    // session ends its stream with a message.
    Envelope envelope{.header = Bytes(kHeaderSize + prefix),
                      .lengthOffset = kLengthOffset,
                      .ending = m_kind == Kind::File ? Message(kEndOfFile) : Bytes(),
                      .minFirstPiece = kStartCodeSize}; // a frame is only recognised at the front of a message
    envelope.header[0] = kMedia;
    Put16(envelope.header, 16, prefix);
    m_feed.emplace(std::move(source), std::move(envelope), pace, WithinFrames(m_state.options.cutting));
}

void Session::Tear()
{
    if (m_feed)
        m_feed->Tear(*m_link);
}

bool Session::IsLive() const
{
    return m_kind == Kind::Live && m_feed && m_link->Usable();
}

bool Session::SendInLive(int channel, int stream, ByteView frame)
{
    // False tells the caller that this session does not show that stream.
    if (!IsLive() || channel != m_channel || stream != m_stream)
        return false;
    m_feed->SendFrame(*m_link, frame);
    return true;
}

uint8_t Session::PlayLive(int channel, int stream, bool flowing)
{
    // The test of m_admitted is for a switch, which Allows lets through without credentials. A
    // failure leaves the current feed, channel and stream as they were.
    if (!m_admitted || !m_state.HasChannel(channel) || stream >= kStreamsPerChannel)
        return kNotFound;
    // The same channel and stream keep their feed, so a hold and its release do not start the
    // source anew.
    if (!m_feed || channel != m_channel || stream != m_stream) {
        const Options& options = m_state.options;
        Stream(MakeCamera(m_state.LiveClip(channel, stream), Framing::PassThrough, options), options.livePace);
    }
    m_channel = channel;
    m_stream = stream;
    m_feed->SkipToKeyFrame(); // the client drops what arrives around a hold
    m_feed->Pause(!flowing);
    return kOk;
}

// A name carries the channel as a search gave it, from 0; a time span carries the URL's, from 1.
uint8_t Session::OpenFile(const Request& request)
{
    const Options& options = m_state.options;
    const bool byName = request.Command() == kOpenByName;
    const int channel = static_cast<int>(Get16(request.bytes, 13));
    const DateTime from = DateTime::Unpack(Get32(request.bytes, 15));
    // The end is at byte 28 in a request by name and at byte 19 in one by time.
    m_fileEnd = DateTime::Unpack(Get32(request.bytes, byName ? 28 : 19));
    const Recording* recording = byName ? FindRecording(options, channel, request[19], Get32(request.bytes, 20))
                                        : FindRecording(options, channel - 1, from, m_fileEnd, request[23] == 1);
    if (!recording)
        return kNotFound;
    m_file = AsShown(options, *recording);
    return kOk;
}

void Session::Seek(DateTime time)
{
    // A recording without a clip is a picture and goes out whole, whatever time is asked for.
    if (!m_file->clip)
        return Stream(MakeStill(WritePicture(m_file->jpeg, m_file->start.Seconds() * kMsPerSecond)), Pace::FullSpeed);
    Stream(std::make_unique<RecordingSource>(*m_file, Framing::PassThrough, time, m_fileEnd, m_backward),
           m_file->pace.value_or(m_state.options.playbackPace));
    // The new feed knows nothing of an earlier speed command, so the kept direction and speed are
    // passed on to it.
    m_feed->Steer(m_backward, m_speed);
}

void Session::Steer(const Request& request)
{
    // Both bytes are signed: 0xFF reads as -1 and means backward.
    m_backward = static_cast<int8_t>(request[29]) < 0;
    m_speed = static_cast<int8_t>(request[30]);
    if (m_feed)
        m_feed->Steer(m_backward, m_speed);
}

void Session::OpenUpload(const Request& request)
{
    // Read before the push, the size is the index of the new entry: with two uploads there, it is
    // 2.
    m_upload = m_state.uploads.size();
    m_uploadSize = Get32(request.bytes, 13);
    m_state.uploads.push_back({.session = true});
}

void Session::TakeUploadData(const Request& request)
{
    Bytes& data = m_state.uploads[*m_upload].data;
    Append(data, BodyOf(request));
    // Reports the total so far: two blocks of 1000 bytes give 1000, then 2000.
    Report(kReceived, data.size());
}

void Session::EndUpload(const Request& request)
{
    Upload& upload = m_state.uploads[*m_upload];
    upload.ended = true;
    // Cleared first, so the upload is over whichever way the reports below end.
    m_upload.reset();
    if (upload.data.size() != m_uploadSize) {
        m_state.Violation(request, "the firmware is not of the announced size");
        return Report(kFailed, 0);
    }
    Report(kWriting, 50);
    if (m_state.options.firmwareFails)
        return Report(kFailed, 0);
    Report(kWriting, 100);
    Report(kSucceeded, 0);
}

void Session::Report(uint8_t kind, size_t value)
{
    // The kind takes the place of the status in byte 11, and the value follows in bytes 12 to 15.
    Bytes report = Message(kUploadData, kind);
    Put32(report, 12, value);
    m_link->Send(report);
}

} // namespace sim
