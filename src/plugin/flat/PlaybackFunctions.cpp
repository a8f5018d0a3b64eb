#include "plugin/flat/PlaybackFunctions.h"

#include "KXCore/player/MRVFilePlayerThread.h"
#include "plugin/flat/Addressing.h"

namespace {

template <int noPanel = kFailed, class Action>
int WithGroup(IMRVVideoPanel* panel, Action&& action)
{
    if (!panel)
        return noPanel;
    IMRVFilePlayerThread* group = panel->GetFilePlayerGroup();
    return group ? action(*group) : kNotSupported;
}

template <class Action>
int WithPlayerOrGroup(IMRVVideoPanel* panel, int view, Action&& action)
{
    return view < 0 ? WithGroup(panel, action) : WithPlayer(panel, view, action);
}

} // namespace

int KXCore_ViewPlaybackSpeed(IMRVVideoPanel* panel, int view, int speed)
{
    return WithPlayerOrGroup(panel, view, [=](auto& target) { return target.SetSpeed(speed); });
}

int KXCore_ViewPlaybackPause(IMRVVideoPanel* panel, int view)
{
    return WithPlayerOrGroup(panel, view, [](auto& target) { return target.Pause(); });
}

int KXCore_ViewPlaybackResume(IMRVVideoPanel* panel, int view)
{
    return WithPlayerOrGroup(panel, view, [](auto& target) { return target.Resume(); });
}

int KXCore_ViewSetPlaybackMode(IMRVVideoPanel* panel, int view, int direction)
{
    return WithPlayerOrGroup(panel, view, [=](auto& target) { return target.SetDirection(direction); });
}

int KXCore_ViewPlaybackSeekTime(IMRVVideoPanel* panel, int view, const CKXTime* time)
{
    if (view >= 0)
        return WithPlayer<kWrongState>(panel, view, [=](auto& player) { return player.Seek(time); });
    return WithGroup<kWrongState>(panel, [=](auto& group) { return time ? group.SeekAll(*time) : kBadArgument; });
}

int KXCore_ViewPlaybackStep(IMRVVideoPanel* panel, int view)
{
    return WithPlayer(panel, view, [](auto& player) { return player.SetHoldA(); });
}

int KXCore_ViewGetPlaybackTime(IMRVVideoPanel* panel, int view, CKXTime* time)
{
    return WithPlayer(panel, view, [=](auto& player) { return time ? player.GetCurrentTime(*time) : kBadArgument; });
}

int KXCore_ViewGetPlaybackPos(IMRVVideoPanel* panel, int view, float* ratio)
{
    return WithPlayer(panel, view, [=](auto& player) { return ratio ? player.GetProgress(*ratio) : kBadArgument; });
}

int KXCore_ViewSetPlaybackPos(IMRVVideoPanel* panel, int view, float ratio)
{
    return WithPlayer(panel, view, [=](auto& player) { return player.SeekRatio(ratio); });
}

int KXCore_PanelStartSync(IMRVVideoPanel* panel, const CKXTime* start)
{
    return WithGroup<kWrongState>(panel, [=](auto& group) { return group.SetSync(start, true); });
}

int KXCore_PanelStopSync(IMRVVideoPanel* panel)
{
    return WithGroup<kWrongState>(panel, [](auto& group) { return group.SetSync(nullptr, false); });
}

int KXCore_PanelGetSyncState(IMRVVideoPanel* panel, uint32_t* flags)
{
    return WithGroup(panel, [=](auto& group) { return IMRVFilePlayerThread_GetFlags(&group, flags); });
}
