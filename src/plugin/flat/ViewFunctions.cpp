#include "plugin/flat/ViewFunctions.h"

#include "plugin/flat/Addressing.h"
#include "plugin/flat/PanelFunctions.h"

int KXCore_ViewOpenUrl(IMRVVideoPanel* panel, int view, const char* url)
{
    return WithPlayer<kWrongState>(panel, view, [=](IMRVPlayer& player) {
        panel->SetPlayMode(view, ViewPlayMode::Live);
        panel->GetView(view)->SetUrl(url ? url : "");
        return player.OpenUrl(url);
    });
}

int KXCore_ViewOpenFiles(IMRVVideoPanel* panel, int view, const CKXFileDescList* files)
{
    return WithPlayer<kWrongState>(panel, view, [=](IMRVPlayer& player) {
        panel->SetPlayMode(view, ViewPlayMode::File);
        panel->GetView(view)->SetUrl({});
        return player.OpenFileList(files);
    });
}

int KXCore_ViewSetFileDesc(IMRVVideoPanel* panel, int view, const CKXFileDesc* file)
{
    return WithPlayer<kWrongState>(panel, view, [=](auto& player) { return player.SwitchFile(file); });
}

int KXCore_ViewPlay(IMRVVideoPanel* panel, int view)
{
    return WithCell<kWrongState>(panel, view, [=](IMRVVideoView& cell) {
        IMRVPlayer& player = *cell.Player();
        cell.ConnectPlayer();
        player.Play();
        if (view == panel->GetZoomView())
            KXCore_PanelSetZoomView(panel, view);
        cell.StartRender();
        panel->SetPlaying(view, true);
        if (const int maximized = panel->GetMaximizedView(); maximized != IMRVVideoPanel::kNoView && maximized != view)
            player.EnableVideoOutput(false);
        player.EnableSmartDraw(cell.SmartMask());
    });
}

int KXCore_ViewStop(IMRVVideoPanel* panel, int view)
{
    return WithCell<kWrongState>(panel, view, [=](IMRVVideoView& cell) {
        cell.DisconnectPlayer();
        cell.Player()->Stop();
        cell.ResetView();
        panel->SetPlaying(view, false);
    });
}

int KXCore_ViewClose(IMRVVideoPanel* panel, int view)
{
    return WithPlayer<kWrongState>(panel, view, [](auto& player) { return player.Close(); });
}

int KXCore_ViewSetKey(IMRVVideoPanel* panel, int view, const char* encrypt, const char* decrypt, const char* media)
{
    return WithPlayer(panel, view,
                      [=](auto& player) { return IMRVPlayer_SetCredentials(&player, encrypt, decrypt, media); });
}

int KXCore_ViewSetAudio(IMRVVideoPanel* panel, int view, bool on)
{
    // A view that does not exist mutes none, so that switching all numbers on in turn leaves the last view audible.
    return WithPlayer(panel, view, [=](IMRVPlayer& player) {
        panel->GetView(view)->SetSound(on);
        panel->StopAllAudio();
        return player.EnableAudio(on);
    });
}

int KXCore_ViewGetBitrate(IMRVVideoPanel* panel, int view, uint64_t* bitRate)
{
    return WithPlayer(panel, view, [=](auto& player) { return bitRate ? player.GetBitRate(*bitRate) : kBadArgument; });
}

int KXCore_ViewGetState(IMRVVideoPanel* panel, int view, uint32_t* flags)
{
    return WithPlayer(panel, view, [=](auto& player) { return IMRVPlayer_GetStatus(&player, flags); });
}

int KXCore_ViewSetPreviewStrategy(IMRVVideoPanel* panel, int view, int strategy)
{
    return WithPlayer(panel, view, [=](auto& player) { return player.SetQueueKind(strategy); });
}

int KXCore_ViewGetPreviewStrategy(IMRVVideoPanel* panel, int view)
{
    return WithPlayer(panel, view, [](auto& player) { return player.GetQueueKind(); });
}

int KXCore_ViewSetCheckNetwork(IMRVVideoPanel* panel, int view, int windowMs, int percent)
{
    return WithCell(panel, view, [=](auto& cell) { cell.SetCheckNetwork(windowMs, percent); });
}

int KXCore_ViewSetInfo(IMRVVideoPanel* panel, int view, const KXViewInfo* info)
{
    return WithCell(panel, view, [=](auto& cell) {
        if (info)
            cell.SetInfo(*info);
    });
}

int KXCore_ViewEnableShowSmart(IMRVVideoPanel* panel, int view, int mask)
{
    return WithPlayer<kWrongState>(panel, view, [=](IMRVPlayer& player) {
        panel->GetView(view)->SetSmartMask(mask);
        return player.EnableSmartDraw(mask);
    });
}

int KXCore_ViewSetVideolostLogo(IMRVVideoPanel* panel, int view, const char* path)
{
    if (!panel || view != IMRVVideoPanel::kAllViews)
        return WithCell<kWrongState>(panel, view, [=](auto& cell) { cell.SetVideolostLogo(path); });
    for (int index = 0; index < panel->GetViewCount(); ++index)
        panel->GetViewAt(index)->SetVideolostLogo(path);
    return kOk;
}

int KXCore_ViewSetDisplayScale(IMRVVideoPanel* panel, int view, int mode, float ratio)
{
    return WithPlayer<kWrongState>(panel, view, [=](IMRVPlayer& player) {
        panel->GetView(view)->SetDisplayMode(mode, ratio);
        return player.SetDisplayMode(mode, ratio);
    });
}

int KXCore_ViewClearZoom(IMRVVideoPanel* panel, int view)
{
    return WithPanel(panel, [=](auto& it) { it.ClearZoomView(view); });
}

int KXCore_ViewInvalidate(IMRVVideoPanel* panel, int view)
{
    return WithPanel(panel, [=](auto& it) {
        for (IMRVVideoView* cell : {it.GetView(view), it.GetMagnifier()}) {
            if (cell)
                cell->Invalidate();
        }
    });
}

int KXCore_ViewRefresh(IMRVVideoPanel* panel, int view, int flag)
{
    return WithPlayer(panel, view, [=](auto& player) { return player.Refresh(panel->GetView(view)->Window(), flag); });
}

int KXCore_ViewSnapShot(IMRVVideoPanel* panel, int view, KXPtr<CPacket>* picture, const char* localUrl, CKXString* path,
                        int format)
{
    return WithPlayer(panel, view, [=](auto& player) { return player.Snapshot(picture, localUrl, path, format); });
}

int KXCore_ViewAddRecorder(IMRVVideoPanel* panel, int view, void* writer, KXSignalCallback callback)
{
    return WithPlayer(panel, view, [=](auto& player) { return player.StreamSignal().Connect(writer, callback); });
}

int KXCore_ViewRemoveRecorder(IMRVVideoPanel* panel, int view, void* writer, KXSignalCallback callback)
{
    return WithPlayer(panel, view, [=](auto& player) { return player.StreamSignal().Disconnect(writer, callback); });
}
