// The flat functions that steer playback. All take a null panel.
#pragma once

#include <cstdint>

class CKXTime;
class IMRVVideoPanel;

// A negative view means the panel's group of file players; a live panel has none, and gives kNotSupported.
int KXCore_ViewPlaybackSpeed(IMRVVideoPanel* panel, int view, int speed);
int KXCore_ViewPlaybackPause(IMRVVideoPanel* panel, int view);
int KXCore_ViewPlaybackResume(IMRVVideoPanel* panel, int view);
int KXCore_ViewSetPlaybackMode(IMRVVideoPanel* panel, int view, int direction);
int KXCore_ViewPlaybackSeekTime(IMRVVideoPanel* panel, int view, const CKXTime* time);

// For one view only.
int KXCore_ViewPlaybackStep(IMRVVideoPanel* panel, int view);
int KXCore_ViewGetPlaybackTime(IMRVVideoPanel* panel, int view, CKXTime* time);
int KXCore_ViewGetPlaybackPos(IMRVVideoPanel* panel, int view, float* ratio);
int KXCore_ViewSetPlaybackPos(IMRVVideoPanel* panel, int view, float ratio);

// For the group only.
int KXCore_PanelStartSync(IMRVVideoPanel* panel, const CKXTime* start);
int KXCore_PanelStopSync(IMRVVideoPanel* panel);
int KXCore_PanelGetSyncState(IMRVVideoPanel* panel, uint32_t* flags);
