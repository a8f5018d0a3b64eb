#pragma once

#include "plugin/control/ControlBase.h"

// Drawing tools and on-screen texts. Coordinates run from 0 to 8192 across and down a view.
class DrawingMethods : public virtual ControlBase {
public:
    STDMETHODIMP IStartDraw(LONG view, LONG type) override;
    STDMETHODIMP IClearDraw(LONG view) override;
    STDMETHODIMP IDrawSmartLine(LONG view, LONG line, LONG direction, BSTR start, BSTR end) override;
    STDMETHODIMP IDrawSmartLineEx(LONG view, LONG line, LONG direction, LONG maxPoints, BSTR points,
                                  LONG count) override;
    STDMETHODIMP IDrawSmartArea(LONG view, LONG index, BSTR points, LONG count) override;
    STDMETHODIMP IGetSmartPoints(LONG view, LONG type, BSTR* points) override;
    STDMETHODIMP IGetSmartRects(LONG view, LONG type, BSTR* rect) override;
    STDMETHODIMP IDrawMotionDetection(LONG view, LONG row, LONG col, BSTR region) override;
    STDMETHODIMP IForceDrawMotionDetection(LONG view, LONG row, LONG col, BSTR region) override;
    STDMETHODIMP IGetMotionDetetcion(LONG view, BSTR* region) override;
    STDMETHODIMP IDrawAreaCover(LONG view, LONG initNum, LONG coverNum, BSTR rect) override;
    STDMETHODIMP IGetAreaRect(LONG view, BSTR* rects) override;
    STDMETHODIMP IDeleteSelectCover(LONG view) override;
    STDMETHODIMP IDeleteAllCover(LONG view) override;
    STDMETHODIMP IDrawOSDRect(LONG view, BSTR rect, LONG count) override;
    STDMETHODIMP IDrawTime(LONG view, BSTR point, LONG format) override;
    STDMETHODIMP IDrawChannelName(LONG view, BSTR point, BSTR name) override;
    STDMETHODIMP IGetOSDPostion(LONG view, LONG type, BSTR* point) override;
    STDMETHODIMP IDrawOSDSetFont(LONG view, BSTR fontType, LONG fontSize) override;
    STDMETHODIMP IClearOSD(LONG view, USHORT typeMask) override;
    STDMETHODIMP IDrawCharacter(LONG view, BSTR point, LONG index, BSTR character, LONG show) override;
    STDMETHODIMP IGetCharacterPoints(LONG view, LONG index, BSTR* points) override;
    STDMETHODIMP IDrawLineCount(LONG view, BSTR point) override;
    STDMETHODIMP IEnableLineCount(LONG view, LONG type, LONG enable) override;
    STDMETHODIMP IDrawPeopleCountingRect(LONG view, BSTR start, BSTR end) override;
    STDMETHODIMP IDGetPeopleCountingRectPoint(LONG view, BSTR* points) override;
    STDMETHODIMP IDrawMaxObj(LONG view, BSTR start, BSTR end) override;
    STDMETHODIMP IDrawMinObj(LONG view, BSTR start, BSTR end) override;
    STDMETHODIMP IGetMaxMinObj(LONG view, BSTR* points) override;
    STDMETHODIMP IDSetTextOverlayMargin(LONG view, LONG index) override;
    STDMETHODIMP IDSetDrawTips(LONG view, BSTR tips) override;
    STDMETHODIMP IGetSystemFonts(BSTR* fonts) override;
    STDMETHODIMP ICreateTextBmp(BSTR fontName, LONG fontSize, BSTR context, LONG direction, LONG bold, LONG italic,
                                LONG outLine, LONG resizeWidth, LONG resizeHeight, BSTR* filePath) override;
};
