#pragma once

#include "kxbase/KXThread.h"

#include <deque>
#include <functional>

class IMRVVideoPanel;

// Photographs alarm cameras: plays each in an idle view until it has a picture. The thread only sets the pace. Views
// and players belong to the window's thread, so all the public operations are called there.
class CAlarmSnaspshot final : public CKXThread {
public:
    // While there is work, `askForPass` is called on the worker's thread to have RunPass called. False when it cannot.
    explicit CAlarmSnaspshot(std::function<bool()> askForPass) : m_askForPass(std::move(askForPass)) {}
    ~CAlarmSnaspshot() override { Stop(); }

    // The destination is the local file URL of a bitmap. A stream that is waiting already is not queued again.
    void AddUrl(std::string url, std::string destination);
    // With the control's present panel, or null.
    void RunPass(IMRVVideoPanel* panel);

private:
    struct Request {
        std::string url;
        std::string destination;
    };
    struct Slot {
        Request request;
        uint64_t streamSerial = 0;
        int tries = 0;
    };

    int Run() override;
    bool IsQueued(const std::string& url) const;
    void StartQueuedUrl(IMRVVideoPanel& panel);
    void SnapBusySlots(IMRVVideoPanel& panel);
    // Whether the slot is still busy.
    bool Snap(IMRVVideoPanel& panel, Slot& slot);

    const std::function<bool()> m_askForPass;
    // Cleared while a pass is on its way, so that a busy window does not get a backlog of them.
    std::atomic<bool> m_wantsPass = false;
    std::deque<Request> m_queue;
    std::vector<Slot> m_busySlots;
};
