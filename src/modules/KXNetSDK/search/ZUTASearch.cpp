#include "KXNetSDK/search/ZUTASearch.h"

namespace {

constexpr int kCloudLoginWaitMs = 25'000;

} // namespace

int IZUTASearch::OpenDevice(const char* url, const IKXFSSearchParam& conditions, const char* encryptKey,
                            const char* decryptKey)
{
    if (!url || !conditions.HasValidSpan())
        return kBadArgument;
    const StreamKeys keys = StreamKeys::From(encryptKey, decryptKey, nullptr);
    if (const int result = m_manager->GetDevice(m_device, url, &keys); result != kOk)
        return result;
    m_pageStart = conditions.start;
    m_state = State::Open;
    return kOk;
}

int IZUTASearch::Close()
{
    m_device.reset();
    m_state = State::Closed;
    DropResults();
    return kOk;
}

int IZUTASearch::EnsureLogin()
{
    if (m_state != State::Open)
        return IsOpen() ? kOk : kWrongState;
    const int result = m_device->EnsureLogin(m_device->IsCloudDevice() ? kCloudLoginWaitMs : m_loginWaitMs);
    if (result == kOk)
        m_state = State::LoggedIn;
    return result;
}

int IZUTASearch::Collect(int maximum, const std::function<bool()>& moveOne)
{
    if (const int result = EnsureLogin(); result != kOk)
        return result;
    int moved = 0;
    while (maximum <= 0 || moved < maximum) {
        if (moveOne())
            ++moved;
        else if (m_state == State::Finished)
            break;
        else if (const int result = FetchPage(); result != kOk)
            return result;
    }
    return moved > 0 ? kOk : kNoMoreResults;
}

void IZUTASearch::PassResult(const CKXTime& start, const CKXTime& end)
{
    m_pageStart = end;
    if (end == start)
        m_pageStart.AddMilliseconds(1000);
}
