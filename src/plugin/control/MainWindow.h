#pragma once

#include "plugin/com/Object.h"
#include "plugin/methods/AlarmMethods.h"
#include "plugin/methods/ConnectionMethods.h"
#include "plugin/methods/CoreMethods.h"
#include "plugin/methods/DeviceMethods.h"
#include "plugin/methods/DownloadMethods.h"
#include "plugin/methods/DrawingMethods.h"
#include "plugin/methods/FileMethods.h"
#include "plugin/methods/FolderMethods.h"
#include "plugin/methods/InertMethods.h"
#include "plugin/methods/LiveMethods.h"
#include "plugin/methods/MiscMethods.h"
#include "plugin/methods/PanelMethods.h"
#include "plugin/methods/PlaybackMethods.h"
#include "plugin/methods/RecordMethods.h"
#include "plugin/methods/SmartMethods.h"
#include "plugin/methods/TalkMethods.h"
#include "plugin/methods/ZoomMethods.h"

// The ActiveX control: joins the families of methods, and handles the window's messages.
class CMainWindow final : public com::Object,
                          AlarmMethods,
                          ConnectionMethods,
                          CoreMethods,
                          DeviceMethods,
                          DownloadMethods,
                          DrawingMethods,
                          FileMethods,
                          FolderMethods,
                          InertMethods,
                          LiveMethods,
                          MiscMethods,
                          PanelMethods,
                          PlaybackMethods,
                          RecordMethods,
                          SmartMethods,
                          TalkMethods,
                          ZoomMethods {
public:
    explicit CMainWindow(IUnknown* outer);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return Controlling()->QueryInterface(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return Controlling()->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Controlling()->Release(); }

private:
    IUnknown* FindInterface(REFIID iid) override;
    void FinalRelease() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // False for a message that is not one of the private ones.
    bool HandleReport(UINT message, WPARAM wParam, LPARAM lParam);

    void OnCreate() override;
    void OnDestroy();
    void ReleaseEverything();
    void OnSize(int width, int height);
    void ForwardMouseWheel(WPARAM wParam, LPARAM lParam);
    void OnExchangeView(int first, int second);
    void On3DInfo(WPARAM record, int direction);
    void DropPending3DInfo();

    bool m_usesCore = false;
};
