#include "plugin/control/AlarmSnapshot.h"

#include "KXCore/player/PlayerState.h"
#include "KXPanel/win/MRVVideoPanel.h"
#include "plugin/flat/ProcessFunctions.h"
#include "plugin/flat/ViewFunctions.h"
#include "plugin/text/LocalFileUrl.h"

#include <algorithm>

namespace {

constexpr int kSlotCount = 16;
constexpr int kPassMs = 20;
constexpr int kMostTries = 200;

std::optional<int> GetFreeSlot(IMRVVideoPanel& panel)
{
    for (int view = 0; view < kSlotCount; ++view) {
        uint32_t flags = 0;
        if (KXCore_ViewGetState(&panel, view, &flags) == kOk && !(flags & 1 << kPlayerOpened))
            return view;
    }
    return std::nullopt;
}

// The user may have dragged it to another number.
std::optional<int> FindViewPlaying(const IMRVVideoPanel& panel, uint64_t streamSerial)
{
    for (int view = 0; view < panel.GetViewCount(); ++view) {
        if (panel.GetView(view)->StreamSerial() == streamSerial)
            return view;
    }
    return std::nullopt;
}

} // namespace

void CAlarmSnaspshot::AddUrl(std::string url, std::string destination)
{
    if (IsQueued(url))
        return;
    if (m_queue.empty() && m_busySlots.empty())
        m_wantsPass = true;
    m_queue.push_back({std::move(url), std::move(destination)});
}

bool CAlarmSnaspshot::IsQueued(const std::string& url) const
{
    return std::ranges::find(m_queue, url, &Request::url) != m_queue.end();
}

int CAlarmSnaspshot::Run()
{
    while (IsRunning()) {
        if (m_wantsPass.exchange(false) && !m_askForPass())
            m_wantsPass = true;
        KXCore_Sleep(kPassMs);
    }
    return kOk;
}

void CAlarmSnaspshot::RunPass(IMRVVideoPanel* panel)
{
    if (panel) {
        StartQueuedUrl(*panel);
        SnapBusySlots(*panel);
    }
    m_wantsPass = !m_queue.empty() || !m_busySlots.empty();
}

void CAlarmSnaspshot::StartQueuedUrl(IMRVVideoPanel& panel)
{
    const std::optional<int> view = m_queue.empty() ? std::nullopt : GetFreeSlot(panel);
    if (!view)
        return;
    Request request = std::move(m_queue.front());
    m_queue.pop_front();
    if (KXCore_ViewOpenUrl(&panel, *view, request.url.c_str()) != kOk)
        return;
    KXCore_ViewPlay(&panel, *view);
    m_busySlots.push_back({std::move(request), panel.GetView(*view)->StreamSerial()});
}

void CAlarmSnaspshot::SnapBusySlots(IMRVVideoPanel& panel)
{
    for (auto slot = m_busySlots.begin(); slot != m_busySlots.end();)
        slot = Snap(panel, *slot) ? slot + 1 : m_busySlots.erase(slot);
}

bool CAlarmSnaspshot::Snap(IMRVVideoPanel& panel, Slot& slot)
{
    const std::optional<int> view = FindViewPlaying(panel, slot.streamSerial);
    if (!view) {
        // The page has taken the view, or has made a new panel.
        if (!IsQueued(slot.request.url))
            m_queue.push_front(std::move(slot.request));
        return false;
    }
    const int result =
        KXCore_ViewSnapShot(&panel, *view, nullptr, slot.request.destination.c_str(), nullptr, kFormatBmp);
    if (result != kOk && ++slot.tries < kMostTries)
        return true;
    KXCore_ViewStop(&panel, *view);
    KXCore_ViewClose(&panel, *view);
    return false;
}
