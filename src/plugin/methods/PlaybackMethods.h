/*
 * Declares the playback methods of the control, which work on the panel inherited through
 * ControlBase. The base is virtual, so that a control made of several such method groups has one
 * ControlBase.
 */
#pragma once

#include "plugin/control/ControlBase.h"
#include "plugin/text/FileList.h"

// Playback of recordings on a device or on disk, alone or synchronised.
class PlaybackMethods : public virtual ControlBase {
public:
    STDMETHODIMP IStartViewFile(LONG view, BSTR urlList) override;
    STDMETHODIMP IPlayFile(LONG view, BSTR file) override;
    STDMETHODIMP IPlaybackPause(LONG view) override;
    STDMETHODIMP IPlaybackResume(LONG view) override;
    STDMETHODIMP IPlaybackSpeed(LONG view, LONG speed) override;
    STDMETHODIMP IPlaybackStep(LONG view) override;
    STDMETHODIMP ISetPlaybackMode(LONG view, LONG mode, LONG* result) override;
    STDMETHODIMP IPlaybackSeekTime(LONG view, LONG time) override;
    STDMETHODIMP IPlaybackGetTime(LONG view, LONG* time) override;
    STDMETHODIMP IGetPlaybackPos(LONG view, double* pos) override;
    STDMETHODIMP ISetPlaybackPos(LONG view, double pos) override;
    STDMETHODIMP IStartSync(LONG time) override;
    STDMETHODIMP IStopSync() override;
    STDMETHODIMP IGetSyncState(LONG* state) override;
    // The index counts in the ordered list of IPlayFile; files opened by IStartViewFile are not in
    // it.
    STDMETHODIMP IGetFileTime(LONG index, BSTR* time) override;
    STDMETHODIMP ITransformToPlaybackXml(BSTR data, LONG h264Plus, LONG h265Plus, LONG type, BSTR* result) override;

private:
    // Opens and starts the files on a view that the caller has already stopped.
    void PlayList(LONG view, const CKXFileDescList& files);

    // The list of the last IPlayFile.
    std::optional<PageFileList> m_playFiles;
};
