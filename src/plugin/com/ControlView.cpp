#include "plugin/com/ControlView.h"

namespace com {
namespace {

constexpr int kHimetricPerInch = 2540;

HMETAFILE MakePlaceholder(SIZEL extent)
{
    HDC context = CreateMetaFileW(nullptr);
    SetWindowExtEx(context, extent.cx, extent.cy, nullptr);
    PatBlt(context, 0, 0, extent.cx, extent.cy, BLACKNESS);
    return CloseMetaFile(context);
}

} // namespace

SIZEL PixelsToHimetric(int width, int height)
{
    HDC screen = GetDC(nullptr);
    const SIZEL extent{MulDiv(width, kHimetricPerInch, GetDeviceCaps(screen, LOGPIXELSX)),
                       MulDiv(height, kHimetricPerInch, GetDeviceCaps(screen, LOGPIXELSY))};
    ReleaseDC(nullptr, screen);
    return extent;
}

STDMETHODIMP ControlView::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC context, LPCRECTL bounds, LPCRECTL,
                               BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR)
{
    if (aspect != DVASPECT_CONTENT && aspect != DVASPECT_OPAQUE && aspect != DVASPECT_TRANSPARENT)
        return DV_E_DVASPECT;
    // A window paints itself, and the container must not paint over the video.
    if (HasWindow())
        return S_OK;
    if (!bounds)
        return E_INVALIDARG;
    PatBlt(context, bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top, BLACKNESS);
    return S_OK;
}

STDMETHODIMP ControlView::SetAdvise(DWORD, DWORD flags, IAdviseSink* sink)
{
    m_viewSink = KXRetain(sink);
    m_viewAdviseFlags = flags;
    return S_OK;
}

STDMETHODIMP ControlView::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink)
{
    // The caller passes null for what it does not want.
    Give(aspects, DVASPECT_CONTENT);
    Give(flags, m_viewAdviseFlags);
    GiveReference(sink, m_viewSink.Get());
    return S_OK;
}

STDMETHODIMP ControlView::GetRect(DWORD aspect, RECTL* rect)
{
    if (aspect != DVASPECT_CONTENT && aspect != DVASPECT_OPAQUE)
        return DV_E_DVASPECT;
    return Give(rect, RECTL{0, 0, m_extent.cx, m_extent.cy});
}

STDMETHODIMP ControlView::QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT point, LONG, DWORD* hit)
{
    if (aspect != DVASPECT_CONTENT)
        return E_FAIL;
    return Give(hit, bounds && PtInRect(bounds, point) ? HITRESULT_HIT : HITRESULT_OUTSIDE);
}

STDMETHODIMP ControlView::QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT rect, LONG, DWORD* hit)
{
    if (aspect != DVASPECT_CONTENT)
        return E_FAIL;
    RECT common;
    return Give(hit, bounds && rect && IntersectRect(&common, bounds, rect) ? HITRESULT_HIT : HITRESULT_OUTSIDE);
}

STDMETHODIMP ControlView::GetNaturalExtent(DWORD aspect, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, SIZEL* extent)
{
    return aspect == DVASPECT_CONTENT ? Give(extent, m_extent) : E_FAIL;
}

STDMETHODIMP ControlView::QueryGetData(FORMATETC* format)
{
    if (!format)
        return E_POINTER;
    return format->cfFormat == CF_METAFILEPICT && (format->tymed & TYMED_MFPICT) ? S_OK : DV_E_FORMATETC;
}

STDMETHODIMP ControlView::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (FAILED(Give(medium, STGMEDIUM{})))
        return E_POINTER;
    if (const HRESULT offered = QueryGetData(format); FAILED(offered))
        return offered;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    if (!memory)
        return E_OUTOFMEMORY;
    *static_cast<METAFILEPICT*>(GlobalLock(memory)) = {MM_ANISOTROPIC, m_extent.cx, m_extent.cy,
                                                       MakePlaceholder(m_extent)};
    GlobalUnlock(memory);
    medium->tymed = TYMED_MFPICT;
    medium->hMetaFilePict = memory;
    return S_OK;
}

STDMETHODIMP ControlView::DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection)
{
    const HRESULT made = m_dataSinks ? S_OK : CreateDataAdviseHolder(Out(m_dataSinks));
    return FAILED(made) ? made : m_dataSinks->Advise(this, format, flags, sink, connection);
}

STDMETHODIMP ControlView::DUnadvise(DWORD connection)
{
    return m_dataSinks ? m_dataSinks->Unadvise(connection) : OLE_E_NOCONNECTION;
}

STDMETHODIMP ControlView::EnumDAdvise(IEnumSTATDATA** out)
{
    return m_dataSinks ? m_dataSinks->EnumAdvise(out) : Give(out, nullptr);
}

void ControlView::ChangeExtent(SIZEL extent)
{
    // Containers answer a notice by setting the extent again.
    if (extent.cx == m_extent.cx && extent.cy == m_extent.cy)
        return;
    m_extent = extent;
    if (m_dataSinks)
        m_dataSinks->SendOnDataChange(this, 0, 0);
    if (const auto sink = m_viewSink; sink && !HasWindow())
        sink->OnViewChange(DVASPECT_CONTENT, -1);
}

void ControlView::ReleaseViewSinks()
{
    m_viewSink.Reset();
    m_dataSinks.Reset();
}

} // namespace com
