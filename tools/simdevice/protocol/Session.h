/*
 * Declares the device's side of one session, which Peer creates from a set-up request and then
 * gives each request that follows on the link. RequestSize must be asked before a request is cut
 * from the inbox, since it depends on the outcome of the set-up.
 */
#pragma once

#include "simdevice/State.h"
#include "simdevice/media/Feed.h"

namespace sim {

// One zuta session, from its set-up on. Only the plain mode exists.
class Session {
public:
    static bool IsSetup(const Request& request);

    // Answers the set-up.
    Session(State& state, std::shared_ptr<Link> link, const Request& setup);

    // Needs a whole header, but not the body.
    size_t RequestSize(ByteView header) const;
    void Handle(const Request& request);

    Clock::time_point Pump(Clock::time_point now) { return m_feed ? m_feed->Pump(*m_link, now) : kNever; }
    void Tear();

    bool IsLive() const;
    bool SendInLive(int channel, int stream, ByteView frame);

private:
    // Byte 9 of the set-up, so the order of the names fixes their values from 0 to 4.
    enum class Kind : uint8_t { Live, File, Talk, Snapshot, Upload };

    bool Allows(const Request& request) const;
    uint8_t Admit(const Request& request);
    uint8_t Obey(const Request& request);
    void Answer(const Request& request, uint8_t status);
    Bytes Message(uint8_t command, uint8_t status = 0) const;

    void Stream(std::unique_ptr<Source> source, Pace pace);
    uint8_t PlayLive(int channel, int stream, bool flowing);
    uint8_t OpenFile(const Request& request);
    void Seek(DateTime time);
    void Steer(const Request& request);
    void OpenUpload(const Request& request);
    void TakeUploadData(const Request& request);
    void EndUpload(const Request& request);
    void Report(uint8_t kind, size_t value);

    State& m_state;
    std::shared_ptr<Link> m_link;
    Kind m_kind;
    size_t m_checkSize;
    // Whether the set-up succeeded; fixed by the constructor.
    bool m_accepted;
    // Whether the last credentials were right.
    bool m_admitted = false;
    std::optional<Feed> m_feed;

    int m_channel = -1;
    int m_stream = 0;

    std::optional<Recording> m_file;
    DateTime m_fileEnd;
    // Kept here so that they outlast the feed, which each seek replaces.
    bool m_backward = false;
    int m_speed = 1;

    // Empty when no upload is running.
    std::optional<size_t> m_upload; // in State::uploads
    size_t m_uploadSize = 0;
};

} // namespace sim
