/*
 * Declares methods that add no state of their own: they work on what ControlBase holds, and the
 * virtual base lets them share it with the other method groups of one control.
 */
#pragma once

#include "plugin/control/ControlBase.h"

// Electronic zoom, picture-in-picture and fisheye links.
class ZoomMethods : public virtual ControlBase {
public:
    STDMETHODIMP IZoom(LONG view, LONG enable) override;
    STDMETHODIMP IZoomState(LONG view, LONG* state) override;
    STDMETHODIMP ICreatePIP(LONG index, double scale, LONG pos) override;
    STDMETHODIMP IDeletePIP(LONG index) override;
    STDMETHODIMP IPIPStart(LONG index, BSTR url, BSTR encryptKey, BSTR decryptKey, BSTR mediaKey) override;
    STDMETHODIMP IPIPStop(LONG index) override;
    STDMETHODIMP IFisheyeLinkView(LONG view0, LONG view1, LONG ptzCount) override;
    STDMETHODIMP IFisheyeUpdateView(LONG view) override;
};
