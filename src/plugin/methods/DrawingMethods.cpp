#include "plugin/methods/DrawingMethods.h"

STDMETHODIMP DrawingMethods::IStartDraw(LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IClearDraw(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDrawSmartLine(LONG, LONG, LONG, BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDrawSmartLineEx(LONG, LONG, LONG, LONG, BSTR, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDrawSmartArea(LONG, LONG, BSTR, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IGetSmartPoints(LONG, LONG, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IGetSmartRects(LONG, LONG, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDrawMotionDetection(LONG, LONG, LONG, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IForceDrawMotionDetection(LONG, LONG, LONG, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IGetMotionDetetcion(LONG, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDrawAreaCover(LONG, LONG, LONG, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IGetAreaRect(LONG, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDeleteSelectCover(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDeleteAllCover(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDrawOSDRect(LONG, BSTR, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDrawTime(LONG, BSTR, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDrawChannelName(LONG, BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IGetOSDPostion(LONG, LONG, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDrawOSDSetFont(LONG, BSTR, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IClearOSD(LONG, USHORT)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDrawCharacter(LONG, BSTR, LONG, BSTR, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IGetCharacterPoints(LONG, LONG, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDrawLineCount(LONG, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IEnableLineCount(LONG, LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDrawPeopleCountingRect(LONG, BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDGetPeopleCountingRectPoint(LONG, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDrawMaxObj(LONG, BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDrawMinObj(LONG, BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IGetMaxMinObj(LONG, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDSetTextOverlayMargin(LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IDSetDrawTips(LONG, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::IGetSystemFonts(BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DrawingMethods::ICreateTextBmp(BSTR, LONG, BSTR, LONG, LONG, LONG, LONG, LONG, LONG, BSTR*)
{
    return E_NOTIMPL;
}
