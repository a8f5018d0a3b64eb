#pragma once

#include "KXPanel/win/KXWindow.h"
#include "plugin/com/ControlView.h"

#include <optional>
#include <string>

namespace com {

// An OLE control that always has a window of its own while it is active in place: its site, its activation and its
// place in the container. It keeps no state that a container could save.
class OleControl : public ControlView,
                   public IOleObject,
                   public IOleControl,
                   public IOleInPlaceActiveObject,
                   public IOleInPlaceObjectWindowless,
                   public IQuickActivate,
                   public IObjectWithSite,
                   protected CKXWindow {
public:
    static constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                                         OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override;
    STDMETHODIMP GetClientSite(IOleClientSite** site) override { return GiveReference(site, m_clientSite.Get()); }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD saveOption) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, LPCRECT) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** out) override { return OleRegEnumVerbs(ClassId(), out); }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* id) override { return Give(id, ClassId()); }
    STDMETHODIMP GetUserType(DWORD form, LPOLESTR* out) override { return OleRegGetUserType(ClassId(), form, out); }
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* extent) override;
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* extent) override;
    using ControlView::GetExtent;
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* connection) override;
    STDMETHODIMP Unadvise(DWORD connection) override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** out) override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleControl: there are no mnemonics, and no ambient property matters.
    STDMETHODIMP GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
    STDMETHODIMP OnMnemonic(MSG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
    STDMETHODIMP FreezeEvents(BOOL) override { return S_OK; }

    // IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL active) override { return active ? S_OK : UIDeactivate(); }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // IOleInPlaceObjectWindowless
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override;
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override { return INPLACE_E_NOTUNDOABLE; }
    STDMETHODIMP OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return S_FALSE; }
    STDMETHODIMP GetDropTarget(IDropTarget**) override { return E_NOTIMPL; }

    // IQuickActivate
    STDMETHODIMP QuickActivate(QACONTAINER* container, QACONTROL* control) override;
    STDMETHODIMP SetContentExtent(SIZEL* extent) override { return SetExtent(DVASPECT_CONTENT, extent); }
    STDMETHODIMP GetContentExtent(SIZEL* extent) override { return GetExtent(DVASPECT_CONTENT, extent); }

    // IObjectWithSite, by which a browser hands a control that a script made its services.
    STDMETHODIMP SetSite(IUnknown* site) override;
    STDMETHODIMP GetSite(REFIID iid, void** out) override;

protected:
    virtual REFCLSID ClassId() const = 0;
    // The URL of the page, as the container tells it through either site; nothing from a container that names none.
    std::optional<std::wstring> PageUrl() const;
    bool HasContainer() const { return m_clientSite || m_objectSite; }
    // The window exists and is visible. Its end is WM_DESTROY, which may also come with that of a parent.
    virtual void OnCreate() = 0;

    IUnknown* FindControlInterface(REFIID iid);
    IOleClientSite* ClientSite() const { return m_clientSite.Get(); }
    bool IsInPlaceActive() const { return m_inPlaceSite && Window(); }
    HRESULT UIActivate();
    // Changes extent and position rectangle, and then the window; false while there is no window.
    bool ResizeControl(int width, int height);
    // With its WM_DESTROY, which CKXWindow's own destruction would not deliver.
    void DestroyControlWindow();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // What the in-place site tells of the windows around the control.
    struct Context {
        KXPtr<IOleInPlaceFrame> frame;
        KXPtr<IOleInPlaceUIWindow> document;
        RECT position{};
        RECT clip{};
    };

    static Context ContextOf(IOleInPlaceSite& site);
    static void SetActiveObject(const Context& context, IOleInPlaceActiveObject* object);
    KXPtr<IOleObject> Self() { return KXRetain<IOleObject>(this); }
    bool HasWindow() const override { return Window() != nullptr; }
    bool Create(int x, int y, int width, int height, HWND parent) override;
    HRESULT InPlaceActivate();
    bool HasFocus() const;
    void ReportFocus(bool gained);

    KXPtr<IOleClientSite> m_clientSite;
    KXPtr<IUnknown> m_objectSite;
    KXPtr<IOleInPlaceSite> m_inPlaceSite; // only while active in place
    KXPtr<IOleAdviseHolder> m_sinks;
    RECT m_position{};
    bool m_uiActive = false;
    bool m_windowEnding = false;
};

} // namespace com
