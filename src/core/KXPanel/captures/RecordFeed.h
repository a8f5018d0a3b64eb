#pragma once

#include "kxbase/KXMutex.h"
#include "kxbase/KXThread.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

// A row of places for records. Its operations come from other threads, and must not wait for the window's.
template <class Record>
class RecordDisplay {
public:
    virtual size_t Capacity() const = 0;
    virtual void ShowRecord(size_t place, std::shared_ptr<const Record> record) = 0;
    // After the places were given their records: has them drawn, all of them, however long that takes.
    virtual void Draw() {}
    // While what Draw asked for is not yet drawn, no newer records come. A display that draws slower than records
    // come would otherwise keep drawing its first places and never reach the last.
    virtual bool IsDrawing() const { return false; }

protected:
    ~RecordDisplay() = default;
};

// Keeps the newest records and hands them to a side panel, the newest to place 0. However fast they come, the panel
// changes at most once a period, and only once it has drawn the last change. Its lock comes before those of the panel.
template <class Record>
class RecordFeed final : public CKXThread {
public:
    using CKXThread::CKXThread;
    ~RecordFeed() override { Stop(); }

    // Once it returns, the previous panel is no longer in use. Without a panel, records are dropped.
    void SetPanel(RecordDisplay<Record>* panel)
    {
        const CKXGuard guard(m_lock);
        m_panel = panel;
    }

    void Add(std::shared_ptr<const Record> record)
    {
        const CKXGuard guard(m_lock);
        if (!m_panel)
            return;
        m_records.push_front(std::move(record));
        m_records.resize(std::min(m_records.size(), m_panel->Capacity()));
        m_changed = true;
    }

private:
    static constexpr int kPeriodMs = 20;

    int Run() override
    {
        for (CKXMessageT stop; IsRunning(); GetMessage(stop, kPeriodMs))
            Update();
        return kOk;
    }

    void Update()
    {
        const CKXGuard guard(m_lock);
        if (!m_panel || !m_changed || m_panel->IsDrawing())
            return;
        m_changed = false;
        for (size_t place = 0; place < std::min(m_records.size(), m_panel->Capacity()); ++place)
            m_panel->ShowRecord(place, m_records[place]);
        m_panel->Draw();
    }

    CKXMutex m_lock;
    RecordDisplay<Record>* m_panel = nullptr;
    std::deque<std::shared_ptr<const Record>> m_records;
    bool m_changed = false;
};
