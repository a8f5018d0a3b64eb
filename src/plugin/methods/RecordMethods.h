#pragma once

#include "plugin/control/ControlBase.h"

// Snapshots and local recording of a view.
class RecordMethods : public virtual ControlBase {
public:
    STDMETHODIMP ISnapShot(LONG view, LONG folderType, LONG format, BSTR* fileName) override;
    STDMETHODIMP IStartRecord(LONG view, LONG folderType, LONG format) override;
    STDMETHODIMP IStopRecord(LONG view) override;
};
