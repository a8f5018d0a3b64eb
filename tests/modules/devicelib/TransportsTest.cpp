/*
 * Tests the TCP client and server, the packet sockets, UDP, multicast and the read/write lock,
 * mostly over real loopback connections. The fixture joins a listener that plays the device, a
 * client, and a recorder of the client's callbacks; a test acts on one side and polls the recorder
 * or the peer on the other. Timeouts run on a clock that is advanced by hand and followed by a
 * call of the client's tick, so that minutes of silence pass at once. The client must be closed
 * before the network is shut down.
 */
#include "Wire.h"

#include "devicelib/net/ReadWriteMutex.h"
#include "devicelib/net/TcpServer.h"
#include "devicelib/net/TcpSocket.h"
#include "devicelib/net/UdpSocket.h"
#include "support/Peer.h"
#include "support/Wait.h"

namespace GX_LIB {
namespace {

using test::Stays;
using test::WaitFor;

struct Recorder : ITPListener {
    bool OnData(int key, ByteSpan data) override
    {
        // The key is stored before the byte count, so a test that has seen the bytes arrive may
        // use lastKey at once.
        lastKey = key;
        received += data.size();
        return true;
    }
    void OnSendDone(int, int tag) override { lastTag = tag; }
    bool OnAccept(int, const os::SocketAddress&) override { return accepts; }
    void OnClose(int) override { ++closes; }
    void OnDisconnect(int) override { ++disconnects; }
    void OnReconnect(int) override { ++reconnects; }

    std::atomic<bool> accepts = true;
    std::atomic<size_t> received = 0;
    std::atomic<int> lastKey = 0, lastTag = 0, closes = 0, disconnects = 0, reconnects = 0;
};

class DeviceTransports : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CNetManager::Init()); }
    void TearDown() override
    {
        m_client.Close();
        CNetManager::Uninit();
    }

    test::Connection Connect()
    {
        EXPECT_TRUE(m_client.ConnectV4("localhost", m_listener.Port(), 30'000));
        return m_listener.Accept();
    }

    void TickAfter(int milliseconds)
    {
        os::AdvanceClock(milliseconds);
        m_client.OnTick();
    }

    test::Listener m_listener;
    // Declared before the client, which is constructed with it, so the recorder is destroyed after
    // the client.
    Recorder m_events;
    TPTCPClient m_client{m_events};
};

// The upgrader asks to write while it still holds its own read lock, so only the main thread's
// read lock keeps it at stage 1. Once that is released it reaches stage 2, and the late reader
// must then wait until the writer has finished.
TEST(DeviceLocks, AWriterWaitsForEveryOtherReaderAndHoldersMayLockAgain)
{
    using Lock = CReadWriteMutexLock;
    CReadWriteMutex mutex;
    std::atomic<int> stage = 0;
    os::Thread upgrader, lateReader;
    std::atomic<bool> hasLateRead = false;
    {
        const Lock reading(mutex, Lock::kRead);
        upgrader.Start([&] {
            const Lock alsoReading(mutex, Lock::kRead);
            stage = 1;
            const Lock writing(mutex, Lock::kWrite);
            stage = 2;
            lateReader.Start([&] {
                const Lock late(mutex, Lock::kRead);
                hasLateRead = true;
            });
            EXPECT_TRUE(Stays([&] { return !hasLateRead; }));
            // The writing thread takes both kinds of lock again; if its own lock counted against
            // it, it would hang here.
            const Lock readingAgain(mutex, Lock::kRead), writingAgain(mutex, Lock::kWrite);
        });
        ASSERT_TRUE(WaitFor([&] { return stage == 1; }));
        EXPECT_TRUE(Stays([&] { return stage == 1; }));
        // A thread that already reads must get a second read lock even though a writer is queued.
        // Otherwise the two would wait for each other forever.
        const Lock pastTheWaitingWriter(mutex, Lock::kRead);
    }
    // The upgrader starts the late reader, so it has to be joined first.
    upgrader.Join();
    lateReader.Join();
    EXPECT_TRUE(hasLateRead);
}

TEST_F(DeviceTransports, LocalPortsGoRound)
{
    EXPECT_EQ(CNetManager::NextPort(), 10001);
    // These calls use up 10002 to 19998, which leaves 19999 as the last port before the count
    // returns to 10000.
    for (int port = 10002; port < 19999; ++port)
        CNetManager::NextPort();
    EXPECT_THAT((std::array{CNetManager::NextPort(), CNetManager::NextPort(), CNetManager::NextPort()}),
                testing::ElementsAre(19999, 10000, 10001));
}

// A packet consists of one repeated byte: 0 to 19 for the queued ones, 20 to 39 for the direct
// ones. A packet with mixed bytes would show that two sends were interleaved.
TEST_F(DeviceTransports, QueuedAndDirectSendsToASlowReaderStayWhole)
{
    constexpr size_t kSize = 300'001;
    constexpr int kEach = 20;
    test::Connection peer = Connect();
    for (int i = 0; i < kEach; ++i)
        ASSERT_EQ(m_client.PostSend(kOrdinaryTag, CAutoBuffer::Create(Bytes(kSize, uint8_t(i)))), kSendQueued);
    os::Thread direct;
    direct.Start([&] {
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(m_client.Send(Bytes(kSize, uint8_t(kEach + i))), int(kSize));
    });

    int next[] = {0, kEach};
    for (int i = 0; i < 2 * kEach; ++i) {
        // The pause keeps the reader slower than the two senders, so that their data piles up.
        os::Sleep(2);
        const std::string packet = peer.Receive(kSize);
        EXPECT_EQ(packet.find_first_not_of(packet[0]), packet.npos);
        // The two kinds may alternate freely, but each must keep its own order. Byte 23, for
        // instance, is compared with next[1], which must have reached 23 by then.
        EXPECT_EQ(packet[0], next[packet[0] >= kEach]++);
    }
}

TEST_F(DeviceTransports, AFullQueueRefusesAndNothingOfItReachesTheNextConnection)
{
    EXPECT_EQ(m_client.PostSend(0, CAutoBuffer::Create(1)), kSendNotConnected);
    std::optional<test::Connection> peer = Connect();
    m_client.SetAutoReconnect(true);
    const CAutoBufferPtr large = CAutoBuffer::Create(1 << 20);
    int accepted = 0;
    // The peer reads nothing, so the 1 MiB buffers pile up until one is refused. The limit of 2000
    // ends the loop if none ever is.
    while (m_client.PostSend(0, large) == kSendQueued && accepted < 2000)
        ++accepted;
    // A range and not a number, because the system's socket buffers take a share that varies.
    EXPECT_THAT(accepted, testing::AllOf(testing::Gt(1000), testing::Lt(1100)));

    peer.reset();
    ASSERT_TRUE(WaitFor([&] { return m_events.disconnects == 1; }));
    // This tick lets the client see the loss at the present time; 5000 ms later it must still be
    // waiting, and only the further 5001 ms bring the new connection.
    TickAfter(0);
    TickAfter(5000);
    TickAfter(0);
    EXPECT_FALSE(m_client.IsConnected()) << "too early";
    TickAfter(5001);
    peer = m_listener.Accept();
    ASSERT_TRUE(WaitFor([&] { return TickAfter(0), m_events.reconnects == 1; }));
    m_client.PostSend(5, CAutoBuffer::Create(Bytes{'n', 'e', 'w'}));
    // Had anything of the old queue survived, its bytes would come before these three.
    EXPECT_EQ(peer->Receive(3), "new");
    EXPECT_TRUE(WaitFor([&] { return m_events.lastTag == 5; }));
    EXPECT_EQ(m_events.disconnects, 1);
}

TEST_F(DeviceTransports, ADirectSendGivesUpOnAPeerThatTakesNothing)
{
    // The connection is kept open but never read, so the send can fail only by giving up, not
    // because the peer closed.
    const test::Connection peer = Connect();
    std::atomic<int> result = 0;
    os::Thread sender;
    sender.Start([&] {
        const Bytes large(8 << 20);
        while ((result = m_client.Send(large)) > 0) {
        }
    });
    // The sender blocks in real time while each poll moves the clock on by 11 s, until the blocked
    // send returns -1.
    EXPECT_TRUE(WaitFor([&] { return os::AdvanceClock(11'000), result == -1; }));
}

TEST_F(DeviceTransports, KeepAlivesGoEveryTenSecondsButAreNoSignOfLife)
{
    test::Connection peer = Connect();
    m_client.SetKeepAlive({'k'}, 10);
    TickAfter(1000);
    TickAfter(9001);
    // A second tick at the same moment must not send again; the total of three at the end would
    // show it.
    TickAfter(0);
    peer.Send("x");
    // The byte has to be received before the clock moves, since the silence is measured from its
    // arrival.
    ASSERT_TRUE(WaitFor([&] { return m_events.received == 1; }));
    TickAfter(25'000);
    TickAfter(25'000);
    EXPECT_EQ(m_events.disconnects, 0);
    // The silence is now 25 + 25 + 10.001 s, just over a minute, and the keep-alives sent
    // meanwhile have not shortened it.
    TickAfter(10'001);
    // The link is already lost, so this tick must neither report it again nor send another byte.
    TickAfter(60'000);
    EXPECT_EQ(m_events.disconnects, 1);
    EXPECT_EQ(peer.ReceiveUntilClosed(), "kkk");
}

TEST_F(DeviceTransports, WithoutAKeepAliveSilenceMayLastLonger)
{
    const test::Connection peer = Connect();
    TickAfter(120'000);
    // After 120 s the link must still stand. With the check off it also outlasts 150.001 s, and
    // the first tick with the check on again ends it.
    m_client.SetTimeoutCheck(false);
    TickAfter(30'001);
    EXPECT_TRUE(m_client.IsConnected());
    m_client.SetTimeoutCheck(true);
    TickAfter(0);
    EXPECT_EQ(m_events.disconnects, 1);
}

// The first header promises 0x20 = 32 bytes of body, and the peer closes without sending them. A
// header is 32 bytes too, so if the half packet were kept, the B1 header would be swallowed as its
// body and the handler would see 0xBC.
TEST_F(DeviceTransports, ALinkForgetsHalfAPacketWhenItReconnects)
{
    const test::Listener listener("::1");
    std::atomic<int> command = 0;
    CTcpSocket link;
    link.SetCallbacks({.afterPacket = [&](const DvrPacket& packet) { command = packet.U8(0); }});
    ASSERT_TRUE(link.ConnectV6("[::1]", listener.Port()));
    link.Transport().SetAutoReconnect(true);
    listener.Accept().Send(AsText(Wire("0:BC 4:20")));
    ASSERT_TRUE(WaitFor([&] { return !link.Transport().IsConnected(); }));

    ASSERT_TRUE(
        WaitFor([&] { return os::AdvanceClock(1000), link.Transport().OnTick(), link.Transport().IsConnected(); }));
    const test::Connection second = listener.Accept();
    second.Send(AsText(Wire("0:B1")));
    ASSERT_TRUE(WaitFor([&] { return command != 0; }));
    EXPECT_EQ(command, 0xB1);
}

TEST_F(DeviceTransports, AServerAnswersAndClosesLostConnections)
{
    Recorder served;
    TPTCPServer server(served);
    // Port 0 lets the system choose a free port, which is then read back from the server.
    ASSERT_TRUE(server.Start("127.0.0.1", 0));
    const uint16_t port = server.GetLocalAddress().Port();
    ASSERT_TRUE(m_client.ConnectV4("127.0.0.1", port, 30'000));
    m_client.Send(Bytes(3));
    ASSERT_TRUE(WaitFor([&] { return served.received == 3; }));
    EXPECT_EQ(server.Send(served.lastKey, 0, CAutoBuffer::Create(5)), TPTCPServer::kQueued);
    ASSERT_TRUE(WaitFor([&] { return m_events.received == 5; }));
    EXPECT_FALSE(server.OnTick());

    m_client.Close();
    ASSERT_TRUE(WaitFor([&] { return served.disconnects == 1; }));
    // A lost connection keeps its key until the server's next tick. Sends to it report the loss up
    // to then, and afterwards that there is no such connection.
    EXPECT_EQ(server.Send(served.lastKey, 0, CAutoBuffer::Create(5)), TPTCPServer::kConnectionLost);
    EXPECT_TRUE(server.OnTick());
    EXPECT_EQ(served.closes, 1);
    EXPECT_EQ(server.Send(served.lastKey, 0, CAutoBuffer::Create(5)), TPTCPServer::kNoConnection);

    served.accepts = false;
    // The connect succeeds although the server refuses: the refusal can follow only once the TCP
    // connection exists, so the client sees it as a disconnect.
    ASSERT_TRUE(m_client.ConnectV4("127.0.0.1", port, 30'000));
    EXPECT_TRUE(WaitFor([&] { return m_events.disconnects == 1; }));
}

os::Socket DatagramSocket()
{
    os::Socket socket = os::Socket::Udp();
    EXPECT_TRUE(socket.Bind(*os::SocketAddress::Parse("127.0.0.1")));
    return socket;
}

void SendPacket(const os::Socket& from, const os::SocketAddress& to, const std::string& fields)
{
    // Eight bytes precede the 32-byte header in a datagram, hence the 40 below.
    const Bytes datagram = Bytes(8) + Wire(fields);
    EXPECT_EQ(from.SendTo(datagram.data(), datagram.size(), to), 40);
}

TEST_F(DeviceTransports, UdpHearsOnlyItsPeer)
{
    const os::Socket peer = DatagramSocket();
    std::atomic<int> commands = 0;
    // The commands are combined as bits, so a packet that reaches the wrong socket stays visible
    // whatever comes after it.
    const PacketHandler note = [&](const DvrPacket& packet) { commands |= packet.U8(0); };
    CUdpSocket receiver(note), ofAnotherPeer(note);
    ASSERT_TRUE(ofAnotherPeer.Transport().Connect("127.0.0.1", 0, "127.0.0.2", peer.LocalAddress()->Port()));
    ASSERT_TRUE(receiver.Transport().Connect("127.0.0.1", 0, "127.0.0.1", peer.LocalAddress()->Port()));
    SendPacket(peer, *ofAnotherPeer.Transport().GetLocalAddress(), "0:01");
    SendPacket(peer, *receiver.Transport().GetLocalAddress(), "0:02");
    ASSERT_TRUE(WaitFor([&] { return commands & 2; }));
    EXPECT_TRUE(Stays([&] { return commands == 2; }));

    receiver.Transport().Send(0, CAutoBuffer::Create(7));
    char buffer[16];
    EXPECT_TRUE(WaitFor([&] { return peer.Receive(buffer, sizeof(buffer)) == 7; }));
}

// A sender that is bound to loopback keeps the group's traffic there.
TEST_F(DeviceTransports, MulticastHearsItsGroup)
{
    const os::Socket sender = DatagramSocket();
    std::atomic<int> command = 0;
    CMulticastSocket receiver([&](const DvrPacket& packet) { command = packet.U8(0); });
    ASSERT_TRUE(receiver.Transport().Connect("127.0.0.1", 0, "239.255.42.43", 0));
    // The receiver was opened with port 0, so the sender has to ask it which port of the group to
    // use.
    SendPacket(sender, *os::SocketAddress::Parse("239.255.42.43", receiver.Transport().GetLocalAddress()->Port()),
               "0:BC");
    EXPECT_TRUE(WaitFor([&] { return command == 0xBC; }));
}

} // namespace
} // namespace GX_LIB
