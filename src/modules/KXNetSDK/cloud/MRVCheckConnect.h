#pragma once

#include "kxbase/KXThread.h"

class INIMBDevice;

// Resets the mapping of each device that has been listed for more than a minute, and takes it off the list.
// The thread starts with the first device.
class IMRVCheckConnect final : public CKXThread {
public:
    ~IMRVCheckConnect() override { Stop(); }

    // A device that is listed already keeps its time.
    void AddDevice(INIMBDevice& device);
    // Waits for a running reset.
    void RemoveDevice(const INIMBDevice& device);

private:
    struct Entry {
        INIMBDevice* device;
        uint64_t addedAtMs;
    };

    int Run() override;

    CKXMutex m_lock;
    std::vector<Entry> m_devices; // oldest first
};
