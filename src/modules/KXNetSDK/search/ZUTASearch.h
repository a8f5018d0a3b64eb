#pragma once

#include "KXMedia/KXSearch.h"
#include "KXNetSDK/manager/ZUTAManager.h"

// What the file and the event search share: the device, the wait for its login, and paging through a span of time.
class IZUTASearch : public IKXFSSearch {
public:
    const char* GetScheme() const override { return "zuta"; }
    int Close() override;

protected:
    IZUTASearch(ZUTAManagerPtr manager, int loginWaitMs) : m_manager(std::move(manager)), m_loginWaitMs(loginWaitMs) {}

    // kBadArgument for a span that is unset or runs backward.
    int OpenDevice(const char* url, const IKXFSSearchParam& conditions, const char* encryptKey, const char* decryptKey);
    // Has `moveOne` hand over results, and fetches pages whenever it has none.
    int Collect(int maximum, const std::function<bool()>& moveOne);
    // Adds the next page to the results, or calls Finish.
    virtual int FetchPage() = 0;
    virtual void DropResults() = 0;

    // The next page begins where this result ends.
    void PassResult(const CKXTime& start, const CKXTime& end);
    void Finish() { m_state = State::Finished; }
    bool IsOpen() const { return m_device != nullptr; }
    SdkHandle Login() const { return m_device->GetMainLogin(); }
    int TimeoutMs() const { return m_manager->Config().searchTimeoutMs; }

    CKXTime m_pageStart = CKXTime::FromPacked(0);

private:
    enum class State { Closed = 0, Open = 1, LoggedIn = 4, Finished = 5 };

    int EnsureLogin();

    const ZUTAManagerPtr m_manager;
    const int m_loginWaitMs;
    ZUTADevicePtr m_device;
    State m_state = State::Closed;
};
