#pragma once

#include "plugin/com/Ole.h"

namespace com {

// An extent counts hundredths of a millimetre.
SIZEL PixelsToHimetric(int width, int height);

// A control's extent, and what a container draws in its place while it has no window: a black rectangle.
class ControlView : public IViewObjectEx, public IDataObject {
public:
    STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC context, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override;
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return E_NOTIMPL; }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    STDMETHODIMP GetExtent(DWORD, LONG, DVTARGETDEVICE*, SIZEL* extent) override { return Give(extent, m_extent); }
    STDMETHODIMP GetRect(DWORD aspect, RECTL* rect) override;
    STDMETHODIMP GetViewStatus(DWORD* status) override { return Give(status, kViewStatus); }
    STDMETHODIMP QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT point, LONG, DWORD* hit) override;
    STDMETHODIMP QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT rect, LONG, DWORD* hit) override;
    STDMETHODIMP GetNaturalExtent(DWORD aspect, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, SIZEL* extent) override;

    // The only data is that picture, as a metafile.
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP QueryGetData(FORMATETC* format) override;
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    STDMETHODIMP DUnadvise(DWORD connection) override;
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA** out) override;

protected:
    static constexpr DWORD kViewStatus = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;
    static constexpr LONG kTwoInches = 5080;

    virtual bool HasWindow() const = 0;
    void ChangeExtent(SIZEL extent);
    void ReleaseViewSinks();

    SIZEL m_extent{kTwoInches, kTwoInches};

private:
    KXPtr<IAdviseSink> m_viewSink;
    DWORD m_viewAdviseFlags = 0;
    KXPtr<IDataAdviseHolder> m_dataSinks;
};

} // namespace com
