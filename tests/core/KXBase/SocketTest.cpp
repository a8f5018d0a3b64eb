#include "kxbase/KXSocket.h"

#include "support/Peer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <future>

namespace {

constexpr int kLongMs = 30000;

std::string Megabytes(size_t count)
{
    std::string bytes(count << 20, '\0');
    for (size_t i = 0; i < bytes.size(); i += 7)
        bytes[i] = char(i / 7 % 251);
    return bytes;
}

TEST(SocketAddress, ResolvesAndPrints)
{
    const std::pair<const char*, const char*> cases[] = {
        {"10.1.2.3", "10.1.2.3:80"}, {"[::1]", "[::1]:80"}, {"::1", "[::1]:80"}, {"localhost", "127.0.0.1:80"}};
    CKXSocketAddress address;
    for (const auto& [host, expected] : cases) {
        CKXString text;
        EXPECT_EQ(address.Resolve(host) + address.SetPort(80) + address.ToString(text), 0);
        EXPECT_EQ(text.View(), expected);
    }
    EXPECT_EQ(address.Resolve(""), -1);
    EXPECT_EQ(address.SetPort(80), -1);
    EXPECT_EQ(address.SetRaw("short", 5), -4);
    EXPECT_EQ(address.FromAdapter("", 7), -10);
    EXPECT_EQ(address.FromAdapter("no such adapter", kFamilyIPv4), -1);
    EXPECT_EQ(address.FromAdapter("lo", kFamilyIPv4), 0);
    EXPECT_EQ(address.Get()->Host(), "127.0.0.1");
}

TEST(Socket, QueuedMegabytesReachASlowReaderWhole)
{
    const std::string bytes = Megabytes(6);
    const test::Listener listener;
    CKXSocketTCP socket;
    ASSERT_EQ(socket.Connect("127.0.0.1", listener.Port(), false, kLongMs), 0);
    socket.Socket().SetSendBufferSize(65536);
    test::Connection reader = listener.Accept();

    CKXString queued;
    queued.AppendData(bytes.data(), int(bytes.size()));
    socket.QueueSend(&queued);
    while (socket.FlushPending(nullptr) > 0) {
    }
    ASSERT_TRUE(socket.HasPendingSend()) << "the reader was not slow";

    auto received = std::async(std::launch::async, [&] { return reader.Receive(bytes.size()); });
    EXPECT_TRUE(test::WaitFor([&] { return socket.FlushPending(nullptr) < 0 || !socket.HasPendingSend(); }));
    EXPECT_TRUE(received.get() == bytes);
    socket.Socket().SetSendBufferSize(4096);
    EXPECT_EQ(socket.Send(bytes.data(), int(bytes.size()), 50), -2);
}

TEST(Socket, FillsItsBufferAndHandsItOverWithTheConnection)
{
    const test::Listener listener("::1");
    CKXSocketTCP first, second;
    ASSERT_EQ(first.Open("[::1]", listener.Port()), 0);
    test::Connection peer = listener.Accept();
    EXPECT_EQ(first.RecvToBuffer(nullptr), 0);
    peer.Send(std::string(32799, 'a').append("z"));
    peer.Close();
    ASSERT_TRUE(test::WaitFor([&] { return first.RecvToBuffer(nullptr) == -8; }));

    ASSERT_EQ(first.MoveTo(&second), 0);
    EXPECT_EQ(first.MoveTo(&second), -7);
    EXPECT_EQ(second.GetRecvBuffer()->Length(), 32799);
    char last = 0;
    EXPECT_EQ(second.Recv(&last, 1, kLongMs), 1);
    EXPECT_EQ(last, 'z');
    EXPECT_EQ(second.Recv(&last, 1, kLongMs), -1);
}

TEST(Socket, ARefusedConnectFailsWithoutWaitingOut)
{
    CKXSocketTCP socket;
    EXPECT_EQ(socket.Connect("127.0.0.1", test::ClosedPort(), false, 3'600'000), -1);
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.Open("127.0.0.1", 0), -1);
}

TEST(Socket, AcceptsAndSelects)
{
    CKXSocketAddress local;
    local.Resolve("127.0.0.1");
    const os::Socket listener = TCPOpen(&local);
    ASSERT_TRUE(listener.Listen(1));
    CKXSocketTCP client, server;
    ASSERT_EQ(client.Connect("localhost", local.GetPort(), false, kLongMs), 0);
    ASSERT_TRUE(test::WaitFor([&] { return server.Accept(listener.Handle()) == 0; }));
    EXPECT_EQ(server.LocalAddress().GetPort(), local.GetPort());

    CKXSocketSET set;
    EXPECT_EQ(set.Select(), -7);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(set.Add(client.Handle(), true), 0);
    EXPECT_EQ(set.Add(server.Handle(), true), -8);
    EXPECT_EQ(set.Select(), 1);
    EXPECT_EQ(client.SendReady(&set.writable, "ab", 2), 2);
    EXPECT_EQ(server.SendReady(&set.writable, "ab", 2), 0);
}

} // namespace
