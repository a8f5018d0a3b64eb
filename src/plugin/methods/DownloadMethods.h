#pragma once

#include "plugin/control/ControlBase.h"
#include "plugin/methods/DownloadSlot.h"
#include "plugin/text/PreviewStreams.h"

#include <optional>

// Saving live streams, recordings and pictures of a device to local files.
class DownloadMethods : public virtual ControlBase {
public:
    STDMETHODIMP IDownloadStartLive(LONG view, BSTR url, LONG folderType, LONG format) override;
    STDMETHODIMP IDownloadStartLiveEx(LONG view, BSTR url, LONG folderType, LONG format, BSTR encryptKey,
                                      BSTR decryptKey, BSTR mediaKey) override;
    STDMETHODIMP IDownloadStartFile(LONG view, BSTR urlList, LONG folderType, LONG format) override;
    STDMETHODIMP IDownloadStartFileEx(LONG view, BSTR urlList, LONG folderType, LONG format, BSTR encryptKey,
                                      BSTR decryptKey, BSTR mediaKey) override;
    STDMETHODIMP IDownloadStartCut(LONG view, BSTR urlList, LONG folderType, LONG format) override;
    STDMETHODIMP IDownloadStartCutEx(LONG view, BSTR urlList, LONG folderType, LONG format, BSTR encryptKey,
                                     BSTR decryptKey, BSTR mediaKey) override;
    STDMETHODIMP IDownLoadFile(BSTR list, BSTR dest, BSTR encryptKey, BSTR decryptKey, BSTR mediaKey) override;
    STDMETHODIMP IDownloadPicturePreview(BSTR url) override;
    STDMETHODIMP IDownloadPicturePreviewEx(BSTR url, BSTR encryptKey, BSTR decryptKey, BSTR mediaKey) override;
    STDMETHODIMP IDownloadStop(LONG view) override;
    STDMETHODIMP IDownloadStopCut(LONG view) override;
    STDMETHODIMP IDownloadClose() override;
    STDMETHODIMP IDownloadStart() override;
    STDMETHODIMP IDownloadGetProgress(LONG view, BSTR* result) override;
    STDMETHODIMP IDownloadCutGetProgress(LONG view, BSTR* result) override;
    STDMETHODIMP IDownloadGetBitrate(LONG view, LONG* bitrate) override;
    STDMETHODIMP ISetSavePlayer(VARIANT_BOOL save, BSTR downloadUrl) override;

protected:
    // Stops and closes every download, when the window goes.
    void ReleaseDownloads();
    // Two views were exchanged.
    void SwapDownloads(int first, int second);
    // Whether the window's timer was one of the player copies or of a picture preview.
    bool OnTimer(WPARAM id);

private:
    // A negative view means the download of files; null for a view beyond the tables.
    DownloadSlot* SlotOf(LONG view);
    // Nothing when the page asked for no player, or for one from anywhere but the web.
    std::optional<PlayerCopy> PlayerFor(const std::string& localUrl, const std::string& deviceUrl) const;
    // For the download that the slot holds.
    void SavePlayer(DownloadSlot& slot, const std::string& localUrl, const std::string& deviceUrl);
    void CopyDuePlayers();
    // The file that a preview's download writes, shown once it is there.
    void AwaitPicture(std::string localUrl, std::string source);
    void OnPreviewTimer();
    void EndPreview();

    struct PendingPreview {
        unsigned generation = 0;
        std::string localUrl;
        std::string source;
        int polls = 0;
        bool isSettling = false;
        bool isFetched = false;
    };

    // The one download of files or of a picture, whichever view asked for it.
    DownloadSlot m_fileDownload;
    std::optional<PendingPreview> m_preview;
    // Live downloads and cuts, by view.
    std::array<DownloadSlot, kTableViews> m_downloads;
    std::array<DownloadSlot, kTableViews> m_cutDownloads;

    bool m_savePlayer = false;
    std::string m_playerUrl;
};
