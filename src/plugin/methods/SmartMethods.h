#pragma once

#include "plugin/control/ControlBase.h"

class IMRVFaceComparisionPanel;
class IMRVSmartSnapPanel;

// Analytics: overlays, smart streams, and the side panels that show their captures.
class SmartMethods : public virtual ControlBase {
public:
    STDMETHODIMP IEnableShowSmart(LONG view, LONG typeMask) override;
    STDMETHODIMP ISetSmartAbility(LONG view, LONG mask) override;
    STDMETHODIMP ICreateSmartSnap(LONG view, BSTR uri, BSTR userName, BSTR password, LONG decode) override;
    STDMETHODIMP ISmartSnapStart(LONG view) override;
    STDMETHODIMP ISmartSnapStop(LONG view) override;
    STDMETHODIMP ICreateSmartSnapPanel(LONG viewNum, LONG mode, LONG columnCount, LONG* retIndex) override;
    STDMETHODIMP ICreateSmartSnapPanelEx(LONG view, LONG mode, LONG columnCount, LONG type, LONG rowNum, double scale,
                                         LONG* retIndex) override;
    STDMETHODIMP IDeleteSmartSnapPanel() override;
    STDMETHODIMP ISmartSnapPanelSetSize(LONG width, LONG height) override;
    STDMETHODIMP ISmartSnapPanelSetImage(BSTR path) override;
    STDMETHODIMP IVideoPanelLinkSmartSnapPanel(LONG index) override;
    STDMETHODIMP ISmartSetType(LONG type) override;
    STDMETHODIMP ISmartSnapshotMultiRow() override;
    STDMETHODIMP ICreateFaceComparisonPanel(LONG viewNum, LONG* retIndex) override;
    STDMETHODIMP IDeleteFaceComparisonPanel() override;
    STDMETHODIMP IFaceComparisonPanelSetSize(LONG width, LONG height) override;
    STDMETHODIMP IFaceComparisonPanelSetImage(BSTR path) override;
    STDMETHODIMP IVideoPanelLinkFaceComparisonPanel(LONG index) override;
    STDMETHODIMP ISetSmartSnapshotPath(BSTR path) override;
    STDMETHODIMP ISetText(LONG index, BSTR text) override;
    STDMETHODIMP IGetSmartSnapPicture(BSTR picPath, BSTR* picture) override;

protected:
    // The control has been resized.
    void ResizeSidePanels(int width, int height);
    // Destroys the side panels, when the window goes; the video panel has gone already.
    void ReleaseSidePanels();
    // Tells the page of a tile that has been double-clicked.
    void OnCaptureChosen(UINT message, WPARAM pictures, LPARAM details);

private:
    // Asks the user once for the folder of faces, and gives the site those of the other kinds with it.
    bool AgreeToSmartFolders(const std::string& faceFolder);
    void SetupSmartSnapPanel();
    void SetupSmartSnapPanelByType(int type);
    void SetupFaceComparisonPanel();

    IMRVSmartSnapPanel* m_smartSnapPanel = nullptr;
    IMRVFaceComparisionPanel* m_faceComparisonPanel = nullptr;
};
