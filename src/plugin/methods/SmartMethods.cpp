#include "plugin/methods/SmartMethods.h"

STDMETHODIMP SmartMethods::IEnableShowSmart(LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::ISetSmartAbility(LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::ICreateSmartSnap(LONG, BSTR, BSTR, BSTR, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::ISmartSnapStart(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::ISmartSnapStop(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::ICreateSmartSnapPanel(LONG, LONG, LONG, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::ICreateSmartSnapPanelEx(LONG, LONG, LONG, LONG, LONG, double, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::IDeleteSmartSnapPanel()
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::ISmartSnapPanelSetSize(LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::ISmartSnapPanelSetImage(BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::IVideoPanelLinkSmartSnapPanel(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::ISmartSetType(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::ISmartSnapshotMultiRow()
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::ICreateFaceComparisonPanel(LONG, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::IDeleteFaceComparisonPanel()
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::IFaceComparisonPanelSetSize(LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::IFaceComparisonPanelSetImage(BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::IVideoPanelLinkFaceComparisonPanel(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::ISetSmartSnapshotPath(BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::ISetText(LONG, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP SmartMethods::IGetSmartSnapPicture(BSTR, BSTR*)
{
    return E_NOTIMPL;
}

void SmartMethods::ReleaseSidePanels() {}

void SmartMethods::ResizeSidePanels(int, int) {}
