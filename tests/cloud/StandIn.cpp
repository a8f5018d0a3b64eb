#include "StandIn.h"

#include "os/File.h"
#include "os/Mutex.h"
#include "os/Socket.h"

#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <mutex>

namespace standin {

namespace {

constexpr int kPollMs = 10;

std::string PathOf(const char* name)
{
    const char* folder = std::getenv("TALMORA_CLOUD_FOLDER");
    return os::JoinPath(folder ? folder : "", name);
}

os::SocketAddress Loopback(int port)
{
    return *os::SocketAddress::Parse("127.0.0.1", uint16_t(port));
}

class Forwarder {
public:
    Forwarder()
    {
        m_listener.Bind(Loopback(0));
        m_listener.Listen(16);
        m_thread.Start([this] { Run(); });
    }

    ~Forwarder() { m_isStopping = true; }

    uint16_t Port() const { return m_listener.LocalAddress()->Port(); }

private:
    struct Tunnel {
        os::Socket client;
        os::Socket device;
    };

    void Run()
    {
        while (!m_isStopping) {
            os::SocketSet readable;
            readable.Add(m_listener.Handle());
            for (const Tunnel& tunnel : m_tunnels) {
                readable.Add(tunnel.client.Handle());
                readable.Add(tunnel.device.Handle());
            }
            os::Select(&readable, nullptr, nullptr, kPollMs);
            m_tunnels.remove_if([this](const Tunnel& tunnel) {
                return !Pass(tunnel.client, tunnel.device) || !Pass(tunnel.device, tunnel.client);
            });
            if (os::Socket client = m_listener.Accept(); client.IsOpen())
                Connect(std::move(client));
        }
    }

    void Connect(os::Socket client)
    {
        os::Socket device = os::Socket::Tcp();
        device.SetBlocking(true);
        if (device.Connect(Loopback(Setting("target", 0))) == os::Socket::Connecting::Done && device.SetBlocking(false))
            m_tunnels.push_back({std::move(client), std::move(device)});
    }

    // False when either side has closed.
    bool Pass(const os::Socket& from, const os::Socket& to) const
    {
        char bytes[16384];
        const int count = from.Receive(bytes, sizeof bytes);
        for (int passed = 0; passed < count && !m_isStopping;) {
            to.Wait(false, true, kPollMs);
            const int sent = to.Send(bytes + passed, count - passed);
            if (sent == os::kSocketError)
                return false;
            passed += std::max(sent, 0);
        }
        return count > 0 || count == os::kWouldBlock;
    }

    const os::Socket m_listener = os::Socket::Tcp();
    std::list<Tunnel> m_tunnels;
    std::atomic<bool> m_isStopping = false;
    os::Thread m_thread;
};

os::Mutex g_lock;
std::map<uint16_t, std::unique_ptr<Forwarder>> g_ports;

} // namespace

int Setting(const char* name, int fallback)
{
    const std::optional<std::string> text = os::ReadWholeFile(PathOf(name));
    return text ? std::atoi(text->c_str()) : fallback;
}

void LogLine(const std::string& line)
{
    const std::string text = line + '\n';
    std::lock_guard lock(g_lock);
    os::File log;
    if (log.Open(PathOf("calls"), os::File::Mode::Update) && log.Seek(log.Size()))
        log.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

int AddPort(uint32_t* port)
{
    while (Setting("hold", 0))
        os::Sleep(kPollMs);
    if (const int refusal = Setting("refusal", 0))
        return refusal;
    auto forwarder = std::make_unique<Forwarder>();
    *port = forwarder->Port();
    std::lock_guard lock(g_lock);
    g_ports[uint16_t(*port)] = std::move(forwarder);
    return 0;
}

void DelPort(uint16_t port)
{
    std::lock_guard lock(g_lock);
    Log(g_ports.erase(port) > 0 ? "DelPort" : "DelPort of an unknown port");
}

void DelAllPorts()
{
    std::lock_guard lock(g_lock);
    g_ports.clear();
}

} // namespace standin
