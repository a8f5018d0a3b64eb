// A recorder on loopback, for tests, the demo and the benchmark. It shares no code with the product, so that the two
// cannot agree on a mistake.
//
//     sim::Device device(sim::Options().Serve(4, sim::LoadClip(path, 320, 240)));
//     ... log in to 127.0.0.1 or ::1 at device.Port() as "admin", "secret" ...
//     ASSERT_TRUE(test::WaitFor([&] { return device.Count(0x11) == 1; }));
//     EXPECT_EQ(device.Violations(), std::vector<std::string>());
#pragma once

#include "simdevice/Log.h"
#include "simdevice/Options.h"

#include <functional>
#include <initializer_list>
#include <utility>

namespace sim {

class Server;

// A packet of the device protocol: Packet(0xB0, {{8, 1}, {9, 2}}) is a login refused with reason 2.
Bytes Packet(uint8_t command, std::initializer_list<std::pair<size_t, int>> fields = {}, ByteView body = {});

// Every member may be called from any thread, also from an interceptor.
class Device {
public:
    // Returns the bytes to send in place of obeying the request (empty: silence), or nullopt to let it through.
    using Interceptor = std::function<std::optional<Bytes>(const Request&)>;

    // Listens at once. Throws std::system_error when it cannot.
    explicit Device(Options options = {});
    ~Device();

    uint16_t Port() const;

    // "zuta://admin:secret@127.0.0.1:PORT" and the path.
    std::string Url(const std::string& path = "") const;

    // The twenty numbers that name one of Options::recordings in a file URL.
    std::string Descriptor(size_t recording) const;

    // Reads or changes the options. Running streams keep their clip and pace.
    void Change(const std::function<void(Options&)>& change);

    // Faults.

    // Cuts every link and refuses connections, keeping the port, the files and the log for Start.
    void Stop();
    void Start();

    // Neither reads nor writes; links stay open, and new ones connect.
    void Stall(bool stalled);

    // Answers requests, but lets no stream advance.
    void HoldMedia(bool held);

    // Where a cut link with media stops: with a part of a frame that ends inside a packet, or after a whole packet.
    enum class Cut { InsidePacket, BetweenPackets };

    // Cuts the links of one role, or all.
    void CutLinks(std::optional<Role> role = std::nullopt, Cut cut = Cut::InsidePacket);

    // The interceptor runs on the device's thread, after the request is logged. Null removes it.
    void Intercept(Interceptor interceptor);

    // What the device sends unasked. Each returns the number of links that it went to.

    int Send(int connection, const Bytes& bytes);
    int SendToAll(Role role, const Bytes& bytes);

    // A 0x69 packet for the logins that have subscribed to alarms.
    int SendAlarm(uint8_t code, const Bytes& body, uint8_t subCode = 0);
    int SendSmart(int channel, const SmartPacket& packet);

    // Puts these bytes between two frames of a running live stream.
    int SendInLive(int channel, int stream, const Bytes& bytes);

    // Ends every talk as a device does that no longer takes it: 0x1D with byte 8 = 3 on the link that carries the talk,
    // which is then closed if asked. Returns the number of talks ended.
    int EndTalks(bool closesLink);

    // Connects to a listening client on 127.0.0.1 and announces its serial number; that link then takes a login.
    bool RegisterAt(uint16_t port);

    // The log.

    std::vector<Request> Requests() const;

    // Requests of the device protocol with this command. A login shows as one 0x0A and, from the library, one 0xA0.
    std::vector<Request> Requests(uint8_t command) const;
    size_t Count(uint8_t command) const { return Requests(command).size(); }
    std::vector<Request> SessionRequests(uint8_t command) const;

    std::vector<Connection> Connections() const;
    size_t OpenConnections(std::optional<Role> role = std::nullopt) const;
    size_t AcceptedLogins() const;

    // Live streams that are open and have a link to travel on, and the same for smart subscriptions.
    size_t LiveStreams() const;
    size_t SmartSubscribers(int channel) const;

    // The body of each talk packet, on either path.
    std::vector<Bytes> TalkPackets() const;
    std::vector<Upload> Uploads() const;

    // What a client did that the protocol forbids.
    std::vector<std::string> Violations() const;

private:
    std::unique_ptr<Server> m_server;
};

} // namespace sim
