#pragma once

#include "devicelib/device/Device.h"

namespace GX_LIB {

// Asks a device for records and waits for them. A negative result is an SdkError. A reply that does not fit the buffer
// is not copied, though the length tells its size. With a wait of 0 the request goes out and nothing is copied.
class CDvrConfigModule {
public:
    using Buffer = std::span<uint8_t>;
    static constexpr size_t kNetRecordSize = 108;

    void SetDefaultWait(int milliseconds) { m_defaultWaitMs = milliseconds; }

    // These two give the reply's value.
    static int QueryInfo(CDvrDevice& device, int code, Buffer buffer, int& length, int waitMs);
    // Fetches the ability block into the device's information items, unless it is there.
    static int QueryAbility(CDvrDevice& device, int waitMs);

    static int GetNetRecord(CDvrDevice& device, Buffer buffer, int& length);
    // The reply comes with its packet header.
    static int QueryItem(CDvrDevice& device, ByteSpan request, Buffer buffer, int& length, int waitMs);
    // The device's name.
    static int GetItemString(CDvrDevice& device, Buffer buffer, int waitMs);
    static int GetItem271(CDvrDevice& device, std::span<uint8_t, 32> record, int waitMs);
    // Pairs of 16-bit values, {index, 1 when active}; the length is the number of states that came. Success is 1.
    static int QueryAlarmState(CDvrDevice& device, Buffer pairs, int& length, int waitMs);
    // One answer, which may come in several packets; one that comes after its search gave up is dropped.
    static int QueryRecords(CDvrDevice& device, int channel, const QueryValues& search,
                            std::span<DvrRecordFileInfo> files, int& count, int waitMs);

    int GetDevConfig(CDvrDevice& device, int command, Buffer buffer, int& length, int waitMs) const;
    // Answers from the information items where it can.
    static int QueryDevState(CDvrDevice& device, int command, Buffer buffer, int& length, int waitMs);

private:
    static void LetOwedAnswerPass(DvrSearchLine& line, int waitMs);
    std::atomic<int> m_defaultWaitMs = 2000;
};

} // namespace GX_LIB
