// How the flat functions get from a panel and a view number to what they act on.
#pragma once

#include "KXCore/player/MRVPlayer.h"
#include "KXPanel/win/MRVVideoPanel.h"
#include "kxbase/KXResult.h"

#include <type_traits>

// What an action gives; kOk for one without a result.
template <class Action, class Target>
int ResultOf(Action&& action, Target& target)
{
    if constexpr (std::is_void_v<decltype(action(target))>)
        return action(target), kOk;
    else
        return action(target);
}

// Without a panel, the functions of layout and drawing give kFailed, and those that play give kWrongState.
template <int noPanel = kFailed, class Action>
int WithPanel(IMRVVideoPanel* panel, Action&& action)
{
    return panel ? ResultOf(action, *panel) : noPanel;
}

// A number out of range is no error here.
template <int noPanel = kFailed, class Action>
int WithCell(IMRVVideoPanel* panel, int view, Action&& action)
{
    if (!panel)
        return noPanel;
    IMRVVideoView* cell = panel->GetView(view);
    return cell ? ResultOf(action, *cell) : kOk;
}

template <int noPanel = kFailed, class Action>
int WithPlayer(IMRVVideoPanel* panel, int view, Action&& action)
{
    if (!panel)
        return noPanel;
    IMRVPlayer* player = panel->GetPlayer(view);
    return player ? ResultOf(action, *player) : kNullObject;
}
