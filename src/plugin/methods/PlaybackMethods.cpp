/*
 * Turns calls from a page into playback on one view of m_panel. Both ways of opening files share a
 * path: the page's text is filtered by m_siteFiles, parsed into a PageFileList, the view is
 * stopped, and PlayList opens and starts the list. IPlayFile also keeps its list in m_playFiles,
 * from which IGetFileTime answers later. The other methods hand the view or panel to the core,
 * converting times and number types on the way.
 */
#include "plugin/methods/PlaybackMethods.h"

#include "KXMedia/KXRecordDescriptor.h"
#include "KXRecord/RecordModule.h"
#include "plugin/control/PluginCore.h"
#include "plugin/text/PageTime.h"
#include "plugin/text/PlaybackXml.h"

STDMETHODIMP PlaybackMethods::IStartViewFile(LONG view, BSTR urlList)
{
    return Guard([&] {
        const PageFileList list(m_siteFiles.OpenableItems(Ansi(urlList).Text()));
        // Checked before the stop, so a list with nothing to open leaves the view playing what it
        // had.
        if (list.IsEmpty())
            return;
        IStopView(view);
        PlayList(view, list.Files());
    });
}

STDMETHODIMP PlaybackMethods::IPlayFile(LONG view, BSTR file)
{
    return Guard([&] {
        // Text with nothing openable returns before emplace and keeps the previous list, while
        // text that parses to an empty list has already replaced it.
        const std::string urls = m_siteFiles.OpenableItems(Ansi(file).Text());
        // The times of local files are known only once they are described.
        if (urls.empty() || m_playFiles.emplace(urls, CKXFileDescList::kAsAdded).IsEmpty())
            return;
        // This refers into m_playFiles, so the descriptions and the order set below stay in the
        // kept list, and an index for IGetFileTime counts in that order.
        CKXFileDescList& files = m_playFiles->Files();
        IStopView(view);
        KX_DescribeLocalFiles(files);
        files.SetOrder(CKXFileDescList::kAscending);
        PlayList(view, files);
        KXCore_ViewSetFileDesc(m_panel, view, files.GetHead());
    });
}

// Both callers stop the view and rule out an empty list first.
void PlaybackMethods::PlayList(LONG view, const CKXFileDescList& files)
{
    CKXPluginCore::ViewOpenFiles(m_panel, view, &files);
    CKXPluginCore::ViewPlay(m_panel, view);
    // The magnifier was showing the player that has just been replaced.
    if (view >= 0 && view == CKXPluginCore::PanelGetZoomView(m_panel))
        CKXPluginCore::PanelSetZoomView(m_panel, view);
}

STDMETHODIMP PlaybackMethods::IPlaybackPause(LONG view)
{
    return Guard([&] { CKXPluginCore::ViewPlaybackPause(m_panel, view); });
}

STDMETHODIMP PlaybackMethods::IPlaybackResume(LONG view)
{
    return Guard([&] { CKXPluginCore::ViewPlaybackResume(m_panel, view); });
}

STDMETHODIMP PlaybackMethods::IPlaybackSpeed(LONG view, LONG speed)
{
    return Guard([&] { CKXPluginCore::ViewPlaybackSpeed(m_panel, view, speed); });
}

STDMETHODIMP PlaybackMethods::IPlaybackStep(LONG view)
{
    return Guard([&] { CKXPluginCore::ViewPlaybackStep(m_panel, view); });
}

STDMETHODIMP PlaybackMethods::ISetPlaybackMode(LONG view, LONG mode, LONG* result)
{
    // Codes from kOk upwards count as success, not kOk alone.
    return Answer(result, [&] { return KXCore_ViewSetPlaybackMode(m_panel, view, mode) >= kOk; });
}

STDMETHODIMP PlaybackMethods::IPlaybackSeekTime(LONG view, LONG time)
{
    return Guard([&] {
        const CKXTime target = TimeFromPage(time, CKXTime::FromPacked(0));
        CKXPluginCore::ViewPlaybackSeekTime(m_panel, view, &target);
    });
}

STDMETHODIMP PlaybackMethods::IPlaybackGetTime(LONG view, LONG* time)
{
    return Answer(time, [&] {
        // The core's result is not looked at, so this packed 0 is what the page gets if the call
        // writes nothing.
        CKXTime playing = CKXTime::FromPacked(0);
        CKXPluginCore::ViewGetPlaybackTime(m_panel, view, &playing);
        return TimeForPage(playing);
    });
}

STDMETHODIMP PlaybackMethods::IGetPlaybackPos(LONG view, double* pos)
{
    return Answer(pos, [&] {
        float ratio = 0;
        CKXPluginCore::ViewGetPlaybackPos(m_panel, view, &ratio);
        return ratio;
    });
}

STDMETHODIMP PlaybackMethods::ISetPlaybackPos(LONG view, double pos)
{
    return Guard([&] { CKXPluginCore::ViewSetPlaybackPos(m_panel, view, float(pos)); });
}

STDMETHODIMP PlaybackMethods::IStartSync(LONG time)
{
    return Guard([&] {
        const CKXTime start = TimeFromPage(time, CKXTime());
        CKXPluginCore::PanelStartSync(m_panel, &start);
    });
}

STDMETHODIMP PlaybackMethods::IStopSync()
{
    return Guard([&] { CKXPluginCore::PanelStopSync(m_panel); });
}

STDMETHODIMP PlaybackMethods::IGetSyncState(LONG* state)
{
    return Answer(state, [&] {
        uint32_t flags = 0;
        // If the core fails, the caller's own value is answered again, so *state stays as it was.
        return CKXPluginCore::PanelGetSyncState(m_panel, &flags) == kOk ? LONG(flags) : *state;
    });
}

// Gives no text before a list is kept, an empty text for an index out of range, and otherwise
// start and end joined by a comma. With three files, 2 is the last index, and 3 or -1 gives the
// empty text.
STDMETHODIMP PlaybackMethods::IGetFileTime(LONG index, BSTR* time)
{
    return Answer(time, [&]() -> std::optional<std::string> {
        if (!m_playFiles)
            return std::nullopt;
        const CKXFileDescList& files = m_playFiles->Files();
        if (index < 0 || index >= files.GetCount())
            return "";
        const CKXFileDesc& file = **std::next(files.begin(), index);
        return KXRecordDescriptor::FormatTime(file.m_start) + ',' + KXRecordDescriptor::FormatTime(file.m_end);
    });
}

// The flags are true for whatever is not 0, so a script's -1 counts like 1. A null data gives no
// text.
STDMETHODIMP PlaybackMethods::ITransformToPlaybackXml(BSTR data, LONG h264Plus, LONG h265Plus, LONG type, BSTR* xml)
{
    return Answer(xml, [&]() -> std::optional<std::string> {
        if (!data)
            return std::nullopt;
        return TransformToPlaybackXml(Ansi(data).Text(), type != 0, {h264Plus != 0, h265Plus != 0});
    });
}
