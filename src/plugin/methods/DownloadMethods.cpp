#include "plugin/methods/DownloadMethods.h"

#include "KXMedia/KXLocalUrl.h"
#include "kxbase/KXString.h"
#include "kxbase/KXUrl.h"
#include "plugin/control/PluginCore.h"
#include "plugin/flat/DrawingFunctions.h"
#include "plugin/flat/ProcessFunctions.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/UserSettings.h"
#include "plugin/storage/WriteCheck.h"
#include "plugin/text/FileList.h"

#include <algorithm>

namespace {

constexpr int kPreviewPolls = 49;
constexpr int kPreviewPollMs = 200;
constexpr int kPreviewSettleMs = 500;
constexpr UINT_PTR kPlayerTimer = 0x5A7C;
constexpr UINT kPlayerPollMs = 250;

// With an unknown folder or format the URL names no writer, and the download tells the page so by its error.
std::string LocalUrl(const LocalFileRequest& request, const char* subFolder = "")
{
    const std::optional<std::string> url = KXBuildLocalFileUrl(request);
    return url ? *url + subFolder : "filew://local/";
}

std::string LocalUrlOfList(const PageFileList& list, int folderType, int format, bool merge)
{
    return LocalUrl({.picture = list.LastIsPicture(), .folderType = folderType, .format = format, .merge = merge},
                    format == kFormatKvr || format == kFormatAvi ? "video/" : "picture/");
}

// Whether a destination of the page's choosing is a local file URL, and gives every file a harmless name.
bool IsSafeDestination(const std::string& localUrl, const CKXFileDescList& files)
{
    const CKXUrl url(localUrl);
    if (!url.HasScheme("filew") || !KX_EqualNoCase(url.Host(), "local"))
        return false;
    return std::all_of(files.begin(), files.end(), [&](const CKXFileDesc* file) {
        std::string path;
        return KX_BuildLocalFileName(*file, localUrl, nullptr, nullptr, path) == kOk &&
               (KXIsSafeToWrite(path, KXFileKind::Recording) || KXIsSafeToWrite(path, KXFileKind::Picture));
    });
}

bool AwaitPicture(const DownloadSlot& slot)
{
    for (int poll = 0; poll < kPreviewPolls; ++poll) {
        KXCore_Sleep(kPreviewPollMs);
        if (slot.IsComplete()) {
            KXCore_Sleep(kPreviewSettleMs);
            return true;
        }
    }
    return false;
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
        if (!m_readable.MayOpenStream(source.Text()))
            return;
        const std::string localUrl = LocalUrl({.withSize = true, .folderType = folderType, .format = format});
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
        const PageFileList list(m_readable.OpenableItems(Ansi(urlList).Text()));
        if (list.IsEmpty())
            return;
        IDownloadStop(view);
        const std::string localUrl = LocalUrlOfList(list, folderType, format, false);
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
        const PageFileList list(m_readable.OpenableItems(Ansi(urlList).Text()));
        if (!IsTableView(view) || list.IsEmpty())
            return;
        IStopView(view);
        IDownloadStop(view);
        DownloadSlot& slot = m_cutDownloads[view];
        slot.OpenFiles(LocalUrlOfList(list, folderType, format, true), list.Files());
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
        const PageFileList list(m_readable.OpenableItems(urls));
        DownloadSlot download;
        if (!list.IsEmpty()) {
            const std::string localUrl = Ansi(dest).Text();
            if (!IsSafeDestination(localUrl, list.Files()) || !download.OpenFiles(localUrl, list.Files()))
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
        if (source.empty() || !m_readable.MayOpenStream(source))
            return;
        PageFileList list;
        list.Add(source);
        const std::string localUrl =
            LocalUrl({.picture = list.LastIsPicture(), .folderType = kTempFolder, .format = kFormatJpg});
        if (!m_fileDownload.OpenFiles(localUrl, list.Files()))
            return;
        m_fileDownload.SetKeys({encryptKey, decryptKey, mediaKey});
        m_fileDownload.Start();

        if (!AwaitPicture(m_fileDownload)) {
            SavePlayer(m_fileDownload, localUrl, source);
            return;
        }
        m_fileDownload.Close();
        std::string path;
        if (KX_BuildLocalFileName(*list.Files().GetHead(), localUrl, nullptr, nullptr, path) == kOk)
            KXShowPicture(os::AnsiToWide(path));
        // The picture has arrived, so its folder is that of a device that answered.
        if (const auto player = PlayerFor(localUrl, source))
            KXCore_CopyPlayerToDownloadDir(player->localUrl.c_str(), player->source.c_str(), player->deviceUrl.c_str());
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
    if (id != kPlayerTimer)
        return false;
    CopyDuePlayers();
    return true;
}

DownloadSlot* DownloadMethods::SlotOf(LONG view)
{
    if (view < 0)
        return &m_fileDownload;
    return IsTableView(view) ? &m_downloads[view] : nullptr;
}

void DownloadMethods::ReleaseDownloads()
{
    m_downloads = {};
    m_cutDownloads = {};
    m_fileDownload.Close();
}

void DownloadMethods::SwapDownloads(int first, int second)
{
    if (IsTableView(first) && IsTableView(second))
        std::swap(m_downloads[first], m_downloads[second]);
}
