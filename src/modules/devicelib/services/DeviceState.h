#pragma once

#include "devicelib/device/Device.h"
#include "devicelib/protocol/TextAbilities.h"

namespace GX_LIB {

inline constexpr int kStateExtraChannels = 41;

// One question of CDvrConfigModule::QueryDevState. Most are answered by an information item, after fetching the
// ability block if the item's presence byte calls for it.
class CDeviceStateQuery {
public:
    CDeviceStateQuery(CDvrDevice& device, std::span<uint8_t> buffer, int& length, int waitMs)
        : m_device(device), m_info(device.Info()), m_buffer(buffer), m_length(length), m_waitMs(waitMs)
    {
    }

    int Answer(int command);

private:
    struct Rule;
    static const Rule kRules[];

    int AnswerByRule(const Rule& rule);
    int AnswerTextAbilities();
    int AnswerOptionalNumber();
    int AnswerAutoRegister();
    int AnswerTimeServer();
    int AnswerAbility103();
    int AnswerManyChannels();
    int AnswerName();
    int AnswerAbility118();
    int AnswerAbility104();
    int AnswerChannelCounts();
    int AnswerNumberList();
    int AnswerStored(int item);

    int Give(ByteSpan answer);
    int GiveItem(int item, size_t size);
    bool Has(int item) const { return m_info.Number(item) != 0; }
    bool EnsurePresent(int presenceItem);
    // Gives the query's result; the bytes are empty unless it succeeded.
    int Fetch(int code, size_t capacity, Bytes& reply, int waitMs);
    bool TextNames(TextFunction function);

    CDvrDevice& m_device;
    CDvrInfoStore& m_info;
    const std::span<uint8_t> m_buffer;
    int& m_length;
    const int m_waitMs;
};

} // namespace GX_LIB
