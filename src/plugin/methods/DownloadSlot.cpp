#include "plugin/methods/DownloadSlot.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXStream.h"
#include "kxbase/KXString.h"
#include "plugin/control/PluginCore.h"

void DownloadSlot::Closer::operator()(IMRVDownload* download) const
{
    CKXPluginCore::DownloadStop(download);
    CKXPluginCore::DownloadClose(download);
}

bool DownloadSlot::OpenLive(const std::string& localUrl, const char* sourceUrl)
{
    Close();
    IMRVDownload* download = nullptr;
    CKXPluginCore::DownloadOpenLive(&download, localUrl.c_str(), sourceUrl);
    m_download.reset(download);
    ++m_generation;
    return !IsEmpty();
}

bool DownloadSlot::OpenFiles(const std::string& localUrl, const CKXFileDescList& files)
{
    Close();
    IMRVDownload* download = nullptr;
    CKXPluginCore::DownloadOpenFiles(&download, localUrl.c_str(), &files);
    m_download.reset(download);
    ++m_generation;
    return !IsEmpty();
}

void DownloadSlot::SetKeys(const DownloadKeys& keys)
{
    if (keys.encrypt || keys.decrypt || keys.media)
        KXCore_DownloadSetKey(m_download.get(), Ansi(keys.encrypt), Ansi(keys.decrypt), Ansi(keys.media));
}

bool DownloadSlot::Start()
{
    return CKXPluginCore::DownloadStart(m_download.get()) == kOk;
}

bool DownloadSlot::IsComplete(int* error) const
{
    int state = 0;
    int ownError = kOk;
    int percent = 0;
    CKXPluginCore::DownloadGetState(m_download.get(), &state, error ? error : &ownError, &percent);
    // A file that failed counts as handled in the percentage.
    return percent == 100 && (uint32_t(state) & KX_Bit(kStreamEnded));
}

std::string DownloadSlot::ProgressText() const
{
    int state = 0;
    int error = kOk;
    int percent = 0;
    uint64_t bytes = 0;
    CKXPluginCore::DownloadGetProgress(m_download.get(), &state, &error, &percent, &bytes);
    KX_Log("==========> progress = %d", percent);
    return KX_Format("state:%d,error:%d,progress:%d,size:%d", state, error, percent, int(bytes));
}

std::string DownloadSlot::LastFile() const
{
    std::string path;
    CKXPluginCore::DownloadGetLastFile(m_download.get(), &path);
    return path;
}

std::optional<PlayerCopy> DownloadSlot::TakeDuePlayer()
{
    int state = 0;
    int error = kOk;
    int percent = 0;
    uint64_t bytes = 0;
    CKXPluginCore::DownloadGetProgress(m_download.get(), &state, &error, &percent, &bytes);
    // One that ended without writing anything never gets it.
    if (uint32_t(state) & KX_Bit(kStreamEnded) && bytes == 0)
        m_player.reset();
    if (!m_player || bytes == 0 || error != kOk)
        return std::nullopt;
    return std::exchange(m_player, std::nullopt);
}

uint64_t DownloadSlot::Bitrate() const
{
    uint64_t bitrate = 0;
    CKXPluginCore::DownloadGetBitrate(m_download.get(), &bitrate);
    return bitrate;
}
