/*
 * Forwards zoom, picture-in-picture and fisheye calls to the core for views of m_panel; the state
 * they change is kept there, not in this class.
 */
#include "plugin/methods/ZoomMethods.h"

#include "plugin/flat/ZoomFunctions.h"

STDMETHODIMP ZoomMethods::IZoom(LONG view, LONG enable)
{
    // The page's number becomes a bool, so 2 or -1 switches zoom on just as 1 does.
    return Guard([&] { KXCore_ViewZoom(m_panel, view, enable != 0); });
}

STDMETHODIMP ZoomMethods::IZoomState(LONG view, LONG* state)
{
    return Answer(state, [&] { return KXCore_ViewGetZoomState(m_panel, view); });
}

STDMETHODIMP ZoomMethods::ICreatePIP(LONG index, double scale, LONG pos)
{
    return Guard([&] { KXCore_ViewCreatePIP(m_panel, index, scale, pos); });
}

STDMETHODIMP ZoomMethods::IDeletePIP(LONG index)
{
    return Guard([&] { KXCore_ViewDeletePIP(m_panel, index); });
}

STDMETHODIMP ZoomMethods::IPIPStart(LONG index, BSTR url, BSTR encryptKey, BSTR decryptKey, BSTR mediaKey)
{
    // The converted texts are temporaries that live until the call returns; a pointer to one must
    // not be kept beyond it.
    return Guard(
        [&] { KXCore_ViewPIPStart(m_panel, index, Ansi(url), Ansi(encryptKey), Ansi(decryptKey), Ansi(mediaKey)); });
}

STDMETHODIMP ZoomMethods::IPIPStop(LONG index)
{
    return Guard([&] { KXCore_ViewPIPStop(m_panel, index); });
}

STDMETHODIMP ZoomMethods::IFisheyeLinkView(LONG view0, LONG view1, LONG ptzCount)
{
    return Guard([&] { KXCore_FisheyeLinkView(m_panel, view0, view1, ptzCount); });
}

STDMETHODIMP ZoomMethods::IFisheyeUpdateView(LONG view)
{
    return Guard([&] { KXCore_FisheyeUpdateView(m_panel, view); });
}
