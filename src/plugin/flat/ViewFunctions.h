// The flat functions for one view and its player. All take a null panel. For a view that does not exist, those that
// need the player give kNullObject, and the others do nothing.
#pragma once

#include "kxbase/KXPacket.h"
#include "kxbase/KXSignal.h"

class CKXFileDesc;
class CKXFileDescList;
class CKXString;
class IMRVVideoPanel;
struct KXViewInfo;

// A stream's course: open, play, stop, close.
int KXCore_ViewOpenUrl(IMRVVideoPanel* panel, int view, const char* url);
int KXCore_ViewOpenFiles(IMRVVideoPanel* panel, int view, const CKXFileDescList* files);
int KXCore_ViewSetFileDesc(IMRVVideoPanel* panel, int view, const CKXFileDesc* file);
int KXCore_ViewPlay(IMRVVideoPanel* panel, int view);
int KXCore_ViewStop(IMRVVideoPanel* panel, int view);
int KXCore_ViewClose(IMRVVideoPanel* panel, int view);

int KXCore_ViewSetKey(IMRVVideoPanel* panel, int view, const char* encrypt, const char* decrypt, const char* media);
// Mutes the other views.
int KXCore_ViewSetAudio(IMRVVideoPanel* panel, int view, bool on);
int KXCore_ViewGetBitrate(IMRVVideoPanel* panel, int view, uint64_t* bitRate);
int KXCore_ViewGetState(IMRVVideoPanel* panel, int view, uint32_t* flags);
// The strategy is the kind of receive queue. The getter gives it, or a negative result.
int KXCore_ViewSetPreviewStrategy(IMRVVideoPanel* panel, int view, int strategy);
int KXCore_ViewGetPreviewStrategy(IMRVVideoPanel* panel, int view);
int KXCore_ViewSetCheckNetwork(IMRVVideoPanel* panel, int view, int windowMs, int percent);
int KXCore_ViewSetInfo(IMRVVideoPanel* panel, int view, const KXViewInfo* info);

int KXCore_ViewEnableShowSmart(IMRVVideoPanel* panel, int view, int mask);
// View -1 means all. A null path hides the logo.
int KXCore_ViewSetVideolostLogo(IMRVVideoPanel* panel, int view, const char* path);
int KXCore_ViewSetDisplayScale(IMRVVideoPanel* panel, int view, int mode, float ratio);
// Takes the view's picture out of the magnifier.
int KXCore_ViewClearZoom(IMRVVideoPanel* panel, int view);
// Repaints the view and the magnifier.
int KXCore_ViewInvalidate(IMRVVideoPanel* panel, int view);
// Draws the last picture again.
int KXCore_ViewRefresh(IMRVVideoPanel* panel, int view, int flag);

// See IMRVPlayer::Snapshot.
int KXCore_ViewSnapShot(IMRVVideoPanel* panel, int view, KXPtr<CPacket>* picture, const char* localUrl, CKXString* path,
                        int format);
// The writer gets every event of the view's stream, on the source's thread.
int KXCore_ViewAddRecorder(IMRVVideoPanel* panel, int view, void* writer, KXSignalCallback callback);
int KXCore_ViewRemoveRecorder(IMRVVideoPanel* panel, int view, void* writer, KXSignalCallback callback);
