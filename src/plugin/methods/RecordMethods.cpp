/*
 * Saves a still picture of a view and answers with its path, and adds or removes a recorder whose
 * callback drops each packet.
 */
#include "plugin/methods/RecordMethods.h"

#include "kxbase/KXString.h"
#include "plugin/control/PluginCore.h"
#include "plugin/storage/UserSettings.h"

namespace {

int IgnorePacket(void*, void*, KXEvent, void*, intptr_t)
{
    return 1;
}

} // namespace

STDMETHODIMP RecordMethods::ISnapShot(LONG view, LONG folderType, LONG format, BSTR* fileName)
{
    return Answer(fileName, [&] {
        // No URL means no snapshot is tried; that and a failed snapshot both give the page an
        // empty text.
        const auto url = KXBuildLocalFileUrl(Site(), {.picture = true, .folderType = folderType, .format = format});
        CKXString path;
        const bool written =
            url && CKXPluginCore::ViewSnapShot(m_panel, view, nullptr, url->c_str(), &path, format) == kOk;
        return std::string(written ? path.View() : "");
    });
}

// Pages record with IDownloadStartLive; this pair writes no file.
STDMETHODIMP RecordMethods::IStartRecord(LONG view, LONG, LONG)
{
    return Guard([&] { CKXPluginCore::ViewAddRecorder(m_panel, view, this, &IgnorePacket); });
}

STDMETHODIMP RecordMethods::IStopRecord(LONG view)
{
    // Names the same object and callback as IStartRecord did.
    return Guard([&] { CKXPluginCore::ViewRemoveRecorder(m_panel, view, this, &IgnorePacket); });
}
