#include "devicelib/services/UpgradeModule.h"

#include "devicelib/protocol/UpgradeFiles.h"

#include <cstring>

namespace GX_LIB {

// The device's first word on an upgrade: "start", or "error"; or that the start was given up.
class UpgradeStartAnswer {
public:
    // False once the start has been answered.
    bool Answer(bool isAccepted)
    {
        bool expected = false;
        if (!m_isAnswered.compare_exchange_strong(expected, true))
            return false;
        m_isAccepted = isAccepted;
        m_answered.Set();
        return true;
    }

    // Whether the start has been answered within the wait.
    bool Await(int waitMs) { return m_answered.Wait(waitMs); }
    bool IsAccepted() const { return m_isAccepted; }

private:
    std::atomic<bool> m_isAnswered = false;
    std::atomic<bool> m_isAccepted = false;
    COSEvent m_answered;
};

namespace {

constexpr uint64_t kAcceptWaitMs = 30'000;
constexpr uint64_t kAbandonCheckMs = 100;
constexpr size_t kLongestPath = 255;

// A progress callback may stop its upgrade, but cannot wait for the upload thread.
thread_local bool t_isInCallback = false;

// Turns a channel's events into the user's progress.
struct ProgressRelay {
    int operator()(CDvrChannel& channel, const void* fileSize, int figure, int event) const
    {
        switch (UpgradeEvent(event)) {
        case UpgradeEvent::Accepted: start->Answer(true); break;
        case UpgradeEvent::BlockSent: Tell(channel, int(*static_cast<const uint32_t*>(fileSize)), figure); break;
        case UpgradeEvent::Succeeded: Tell(channel, 0, kSdkUpgradeSucceeded); break;
        case UpgradeEvent::Failed:
            // A refusal of the start ends its wait; it is no upgrade that the user has heard of.
            if (!start->Answer(false))
                Tell(channel, 0, kSdkUpgradeFailed);
            break;
        case UpgradeEvent::DeviceProgress: Tell(channel, kSdkUpgradeDeviceProgress, figure); break;
        }
        return 1;
    }

    void Tell(CDvrChannel& channel, int total, int sent) const
    {
        t_isInCallback = true;
        if (onProgress)
            onProgress(&channel.Device(), &channel, total, sent, user);
        t_isInCallback = false;
    }

    SdkUpgradeCallback onProgress;
    void* user;
    std::shared_ptr<UpgradeStartAnswer> start = std::make_shared<UpgradeStartAnswer>();
};

std::optional<UpgradeValues> DescribeFile(const std::string& path)
{
    if (IsCalibrationPath(path))
        return UpgradeValues{path};
    os::File file;
    if (!file.Open(path, os::File::Mode::Read) || file.Size() > kLargestUpgrade)
        return std::nullopt;
    uint8_t head[2] = {};
    file.Read(head);
    return UpgradeValues{path, UpgradeKindOf(head), uint32_t(file.Size())};
}

} // namespace

SdkHandle CDvrUpgradeModule::StartUpgrade(CDvrDevice& device, const char* path, SdkUpgradeCallback onProgress,
                                          void* user, SdkUpgradeAbandoned isAbandoned)
{
    if (!path || std::strlen(path) > kLongestPath)
        return FailWith(SDK_ERR_PARAMETER);
    const std::optional<UpgradeValues> file = DescribeFile(path);
    if (!file)
        return FailWith(SDK_ERR_FAILED);

    const ProgressRelay relay{onProgress, user};
    const ListedStart listed(*this, device, relay.start);
    const KXPtr<CDvrChannel> channel =
        device.OpenChannel(DvrChannelType::Upgrade, {.callback = relay, .values = *file});
    if (!channel)
        return nullptr;
    if (!AwaitAcceptance(relay.start, user, isAbandoned)) {
        channel->Close();
        return nullptr;
    }
    std::lock_guard lock(m_lock);
    m_sessions.push_back({KXRetain(&device), KXCast<CDvrUpgradeChannel>(channel)});
    return channel.Get();
}

CDvrUpgradeModule::ListedStart::ListedStart(CDvrUpgradeModule& module, CDvrDevice& device,
                                            std::shared_ptr<UpgradeStartAnswer> answer)
    : m_module(module), m_answer(std::move(answer))
{
    std::lock_guard lock(m_module.m_lock);
    m_module.m_starts.push_back({&device, m_answer});
}

CDvrUpgradeModule::ListedStart::~ListedStart()
{
    std::lock_guard lock(m_module.m_lock);
    std::erase_if(m_module.m_starts, [this](const Start& start) { return start.answer == m_answer; });
}

bool CDvrUpgradeModule::AwaitAcceptance(const std::shared_ptr<UpgradeStartAnswer>& answer, void* user,
                                        SdkUpgradeAbandoned isAbandoned)
{
    const uint64_t deadline = os::TickMs() + kAcceptWaitMs;
    bool isAnswered = false;
    for (uint64_t now = os::TickMs(); !isAnswered && now < deadline; now = os::TickMs()) {
        isAnswered = answer->Await(int(isAbandoned ? std::min(kAbandonCheckMs, deadline - now) : deadline - now));
        if (!isAnswered && isAbandoned && isAbandoned(user))
            break;
    }
    return isAnswered && answer->IsAccepted();
}

void CDvrUpgradeModule::AbandonStarts(const CDvrDevice* device)
{
    std::lock_guard lock(m_lock);
    for (const Start& start : m_starts)
        if (!device || start.device == device)
            start.answer->Answer(false);
}

int CDvrUpgradeModule::SendUpgrade(SdkHandle upgrade)
{
    std::lock_guard lock(m_lock);
    for (const Session& session : m_sessions)
        if (session.channel.Get() == upgrade && session.channel->SetOption(0, nullptr, 0) > 0)
            return SDK_OK;
    return SDK_ERR_FAILED;
}

int CDvrUpgradeModule::StopUpgrade(SdkHandle upgrade)
{
    const size_t count = StopIf([upgrade](const Session& session) { return session.channel.Get() == upgrade; });
    return count > 0 ? SDK_OK : SDK_ERR_INVALID_HANDLE;
}

int CDvrUpgradeModule::Stop()
{
    AbandonStarts(nullptr);
    StopIf([](const Session&) { return true; });
    return SDK_OK;
}

int CDvrUpgradeModule::DropDevice(CDvrDevice& device)
{
    AbandonStarts(&device);
    StopIf([&device](const Session& session) { return session.device == &device; });
    return SDK_OK;
}

size_t CDvrUpgradeModule::StopIf(const std::function<bool(const Session&)>& matches)
{
    std::vector<Session> stopping;
    {
        std::lock_guard lock(m_lock);
        stopping = TakeIf(m_sessions, matches);
    }
    const size_t count = stopping.size();
    for (const Session& session : stopping)
        session.channel->Close();

    std::unique_lock lock(m_lock);
    if (t_isInCallback) {
        std::move(stopping.begin(), stopping.end(), std::back_inserter(m_unjoined));
        return count;
    }
    std::move(m_unjoined.begin(), m_unjoined.end(), std::back_inserter(stopping));
    m_unjoined.clear();
    lock.unlock();
    for (const Session& session : stopping)
        session.channel->JoinUpload();
    return count;
}

} // namespace GX_LIB
