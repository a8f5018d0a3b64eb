#pragma once

#include "plugin/control/AlarmSnapshot.h"
#include "plugin/control/ControlBase.h"

// Alarm snapshots, the alarm document and the alarm sound.
class AlarmMethods : public virtual ControlBase {
public:
    STDMETHODIMP IAlarmSnapshot(BSTR url, LONG format, LONG type) override;
    STDMETHODIMP IGetAlarmPath(BSTR* path) override;
    STDMETHODIMP ISaveAlarmInfo(BSTR alarmXml) override;
    STDMETHODIMP IGetAlarmInfo(BSTR* info) override;
    STDMETHODIMP IPlayAlarmSound() override;

protected:
    void OnAlarmPass();
    // Stops the snapshot worker, when the window goes.
    void ReleaseAlarmSnapshot() { m_alarmSnapshot.reset(); }

private:
    // The site's own, which no other site reads.
    std::wstring AlarmDocumentPath();

    std::unique_ptr<CAlarmSnaspshot> m_alarmSnapshot;
};
