#include "plugin/methods/DownloadMethods.h"

#include "KXMedia/KXLocalUrl.h"
#include "kxbase/KXString.h"
#include "kxbase/KXUrl.h"
#include "os/CodePage.h"
#include "plugin/control/PluginCore.h"
#include "plugin/flat/DrawingFunctions.h"
#include "plugin/flat/ProcessFunctions.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/UserSettings.h"
#include "plugin/text/FileList.h"

#include <algorithm>

namespace {

// The window's timer by which a picture preview looks at its download.
constexpr UINT_PTR kPreviewTimer = 0x7A1;
constexpr int kPreviewPolls = 49;
constexpr int kPreviewPollMs = 200;
constexpr int kPreviewSettleMs = 500;
constexpr UINT_PTR kPlayerTimer = 0x5A7C;
constexpr UINT kPlayerPollMs = 250;

// With an unknown folder or format the URL names no writer, and the download tells the page so by its error.
std::string LocalUrl(const PageSite& site, const LocalFileRequest& request, const char* subFolder = "")
{
    const std::optional<std::string> url = KXBuildLocalFileUrl(site, request);
    return url ? *url + subFolder : "filew://local/";
}

std::string LocalUrlOfList(const PageSite& site, const PageFileList& list, int folderType, int format, bool merge)
{
    return LocalUrl(site, {.picture = list.LastIsPicture(), .folderType = folderType, .format = format, .merge = merge},
                    format == kFormatKvr || format == kFormatAvi ? "video/" : "picture/");
}

// Whether a destination of the page's choosing is a local file URL, and gives every file a harmless name.
bool IsSafeDestination(const SiteFiles& site, const std::string& localUrl, const CKXFileDescList& files)
{
    const CKXUrl url(localUrl);
    if (!url.HasScheme("filew") || !KX_EqualNoCase(url.Host(), "local"))
        return false;
    return std::all_of(files.begin(), files.end(), [&](const CKXFileDesc* file) {
        std::string path;
        return KX_BuildLocalFileName(*file, localUrl, nullptr, nullptr, path) == kOk &&
               (site.MayWrite(os::AnsiToWide(path), KXFileKind::Recording) ||
                site.MayWrite(os::AnsiToWide(path), KXFileKind::Picture));
    });
}

} // namespace

STDMETHODIMP DownloadMethods::IDownloadStartLive(LONG view, BSTR url, LONG folderType, LONG format)
{
    return IDownloadStartLiveEx(view, url, folderType, format, nullptr, nullptr, nullptr);
}

STDMETHODIMP DownloadMethods::IDownloadStartLiveEx(LONG view, BSTR url, LONG folderType, LONG format, BSTR encryptKey,
                                                   BSTR decryptKey, BSTR mediaKey)
{
    return Guard([&] {
        if (!IsTableView(view))
            return;
        IDownloadStop(view);
        const Ansi source(url);
        if (!m_siteFiles.MayOpenStream(source.Text()))
            return;
        const std::string localUrl = LocalUrl(Site(), {.withSize = true, .folderType = folderType, .format = format});
        DownloadSlot& slot = m_downloads[view];
        slot.OpenLive(localUrl, source);
        slot.SetKeys({encryptKey, decryptKey, mediaKey});
        slot.Start();
        if (m_drawRecordTime)
            KXCore_ViewShowRecordTime(m_panel, view, true);
        SavePlayer(slot, localUrl, source.Text());
    });
}

STDMETHODIMP DownloadMethods::IDownloadStartFile(LONG view, BSTR urlList, LONG folderType, LONG format)
{
    return IDownloadStartFileEx(view, urlList, folderType, format, nullptr, nullptr, nullptr);
}

STDMETHODIMP DownloadMethods::IDownloadStartFileEx(LONG view, BSTR urlList, LONG folderType, LONG format,
                                                   BSTR encryptKey, BSTR decryptKey, BSTR mediaKey)
{
    return Guard([&] {
        const PageFileList list(m_siteFiles.OpenableItems(Ansi(urlList).Text()));
        if (list.IsEmpty())
            return;
        IDownloadStop(view);
        const std::string localUrl = LocalUrlOfList(Site(), list, folderType, format, false);
        m_fileDownload.OpenFiles(localUrl, list.Files());
        m_fileDownload.SetKeys({encryptKey, decryptKey, mediaKey});
        m_fileDownload.Start();
        SavePlayer(m_fileDownload, localUrl, list.LastUrl());
    });
}

STDMETHODIMP DownloadMethods::IDownloadStartCut(LONG view, BSTR urlList, LONG folderType, LONG format)
{
    return IDownloadStartCutEx(view, urlList, folderType, format, nullptr, nullptr, nullptr);
}

STDMETHODIMP DownloadMethods::IDownloadStartCutEx(LONG view, BSTR urlList, LONG folderType, LONG format,
                                                  BSTR encryptKey, BSTR decryptKey, BSTR mediaKey)
{
    return Guard([&] {
        const PageFileList list(m_siteFiles.OpenableItems(Ansi(urlList).Text()));
        if (!IsTableView(view) || list.IsEmpty())
            return;
        IStopView(view);
        IDownloadStop(view);
        DownloadSlot& slot = m_cutDownloads[view];
        slot.OpenFiles(LocalUrlOfList(Site(), list, folderType, format, true), list.Files());
        slot.SetKeys({encryptKey, decryptKey, mediaKey});
        slot.Start();
    });
}

STDMETHODIMP DownloadMethods::IDownLoadFile(BSTR urlList, BSTR dest, BSTR encryptKey, BSTR decryptKey, BSTR mediaKey)
{
    return Guard([&] {
        const std::string urls = Ansi(urlList).Text();
        if (urls.empty())
            return S_FALSE;
        const PageFileList list(m_siteFiles.OpenableItems(urls));
        DownloadSlot download;
        if (!list.IsEmpty()) {
            const std::string localUrl = Ansi(dest).Text();
            if (!IsSafeDestination(m_siteFiles, localUrl, list.Files()) || !download.OpenFiles(localUrl, list.Files()))
                return S_FALSE;
            download.SetKeys({encryptKey, decryptKey, mediaKey});
            // The earlier download may be writing the same file.
            m_fileDownload.Close();
            if (!download.Start())
                return S_FALSE;
        }
        m_fileDownload = std::move(download);
        return S_OK;
    });
}

STDMETHODIMP DownloadMethods::IDownloadPicturePreview(BSTR url)
{
    return IDownloadPicturePreviewEx(url, nullptr, nullptr, nullptr);
}

STDMETHODIMP DownloadMethods::IDownloadPicturePreviewEx(BSTR url, BSTR encryptKey, BSTR decryptKey, BSTR mediaKey)
{
    return Guard([&] {
        const std::string source = Ansi(url).Text();
        if (source.empty() || !m_siteFiles.MayOpenStream(source))
            return;
        PageFileList list;
        list.Add(source);
        const std::string localUrl =
            LocalUrl(Site(), {.picture = list.LastIsPicture(), .folderType = kTempFolder, .format = kFormatJpg});
        EndPreview();
        if (!m_fileDownload.OpenFiles(localUrl, list.Files()))
            return;
        m_fileDownload.SetKeys({encryptKey, decryptKey, mediaKey});
        m_fileDownload.Start();
        AwaitPicture(localUrl, source);
    });
}

STDMETHODIMP DownloadMethods::IDownloadStop(LONG view)
{
    return Guard([&] {
        if (DownloadSlot* slot = SlotOf(view))
            slot->Close();
        if (m_drawRecordTime && IsTableView(view))
            KXCore_ViewShowRecordTime(m_panel, view, false);
    });
}

STDMETHODIMP DownloadMethods::IDownloadStopCut(LONG view)
{
    return Guard([&] {
        if (IsTableView(view))
            m_cutDownloads[view].Close();
        else
            m_cutDownloads = {};
    });
}

STDMETHODIMP DownloadMethods::IDownloadClose()
{
    return Guard([&] { m_fileDownload.Close(); });
}

STDMETHODIMP DownloadMethods::IDownloadStart()
{
    return Guard([&] { m_fileDownload.Start(); });
}

STDMETHODIMP DownloadMethods::IDownloadGetProgress(LONG view, BSTR* result)
{
    return Answer(result, [&] {
        const DownloadSlot* slot = SlotOf(view);
        return slot && !slot->IsEmpty() ? std::optional(slot->ProgressText()) : std::nullopt;
    });
}

STDMETHODIMP DownloadMethods::IDownloadCutGetProgress(LONG view, BSTR* result)
{
    return IsTableView(view) ? Answer(result, [&] { return m_cutDownloads[view].ProgressText(); }) : S_FALSE;
}

STDMETHODIMP DownloadMethods::IDownloadGetBitrate(LONG view, LONG* bitrate)
{
    return Answer(bitrate, [&] {
        const DownloadSlot* slot = SlotOf(view);
        return slot && !slot->IsEmpty() ? LONG(slot->Bitrate()) : *bitrate;
    });
}

STDMETHODIMP DownloadMethods::ISetSavePlayer(VARIANT_BOOL save, BSTR downloadUrl)
{
    return Guard([&] {
        m_savePlayer = save != VARIANT_FALSE;
        m_playerUrl = Ansi(downloadUrl).Text();
    });
}

// Any other scheme would let a page copy the user's own files.
std::optional<PlayerCopy> DownloadMethods::PlayerFor(const std::string& localUrl, const std::string& deviceUrl) const
{
    const std::string& source = m_playerUrl;
    if (!m_savePlayer || !(KX_StartsWithNoCase(source, "http://") || KX_StartsWithNoCase(source, "https://")))
        return std::nullopt;
    return PlayerCopy{localUrl, source, deviceUrl};
}

void DownloadMethods::SavePlayer(DownloadSlot& slot, const std::string& localUrl, const std::string& deviceUrl)
{
    const std::optional<PlayerCopy> player = PlayerFor(localUrl, deviceUrl);
    if (!player || slot.IsEmpty())
        return;
    slot.CopyPlayerOnceStarted(*player);
    SetTimer(Window(), kPlayerTimer, kPlayerPollMs, nullptr);
}

void DownloadMethods::CopyDuePlayers()
{
    std::vector<DownloadSlot*> slots = {&m_fileDownload};
    for (DownloadSlot& slot : m_downloads)
        slots.push_back(&slot);
    for (DownloadSlot* slot : slots) {
        // Fetching lets the page's script run, and that may start or stop downloads.
        if (const std::optional<PlayerCopy> player = slot->TakeDuePlayer())
            KXCore_CopyPlayerToDownloadDir(player->localUrl.c_str(), player->source.c_str(), player->deviceUrl.c_str());
    }
    if (std::none_of(slots.begin(), slots.end(), [](const DownloadSlot* slot) { return slot->AwaitsPlayer(); }))
        KillTimer(Window(), kPlayerTimer);
}

bool DownloadMethods::OnTimer(WPARAM id)
{
    if (id == kPlayerTimer)
        CopyDuePlayers();
    else if (id == kPreviewTimer)
        OnPreviewTimer();
    return id == kPlayerTimer || id == kPreviewTimer;
}

DownloadSlot* DownloadMethods::SlotOf(LONG view)
{
    if (view < 0)
        return &m_fileDownload;
    return IsTableView(view) ? &m_downloads[view] : nullptr;
}

// The page goes on while the picture comes: a timer of the window looks at the download.
void DownloadMethods::AwaitPicture(std::string localUrl, std::string source)
{
    m_preview = PendingPreview{
        .generation = m_fileDownload.Generation(), .localUrl = std::move(localUrl), .source = std::move(source)};
    if (!SetTimer(Window(), kPreviewTimer, kPreviewPollMs, nullptr))
        m_preview.reset();
}

void DownloadMethods::OnPreviewTimer()
{
    if (!m_preview || m_fileDownload.IsEmpty() || m_fileDownload.Generation() != m_preview->generation)
        return EndPreview();
    if (m_preview->isSettling) {
        // Whatever the error, the download is over; a picture that could not be fetched is not shown. What is shown is
        // the file that it wrote, under the free name that it may have had to take.
        const std::string picture = m_fileDownload.LastFile();
        m_fileDownload.Close();
        const PendingPreview preview = *std::exchange(m_preview, std::nullopt);
        KillTimer(Window(), kPreviewTimer);
        if (!preview.isFetched)
            return;
        if (!picture.empty())
            KXShowPicture(os::AnsiToWide(picture));
        // The picture has arrived, so its folder is that of a device that answered.
        if (const auto player = PlayerFor(preview.localUrl, preview.source))
            KXCore_CopyPlayerToDownloadDir(player->localUrl.c_str(), player->source.c_str(), player->deviceUrl.c_str());
    } else if (int error = kOk; m_fileDownload.IsComplete(&error)) {
        m_preview->isSettling = true;
        m_preview->isFetched = error == kOk;
        SetTimer(Window(), kPreviewTimer, kPreviewSettleMs, nullptr);
    } else if (++m_preview->polls == kPreviewPolls) {
        // The download stays in its slot, for the page to stop, and brings the player once it has written.
        const PendingPreview preview = *m_preview;
        EndPreview();
        SavePlayer(m_fileDownload, preview.localUrl, preview.source);
    }
}

void DownloadMethods::EndPreview()
{
    if (std::exchange(m_preview, std::nullopt))
        KillTimer(Window(), kPreviewTimer);
}

void DownloadMethods::ReleaseDownloads()
{
    EndPreview();
    m_downloads = {};
    m_cutDownloads = {};
    m_fileDownload.Close();
}

void DownloadMethods::SwapDownloads(int first, int second)
{
    if (IsTableView(first) && IsTableView(second))
        std::swap(m_downloads[first], m_downloads[second]);
}
