#include "devicelib/services/DeviceState.h"

#include "devicelib/protocol/StrParse.h"
#include "devicelib/services/ConfigModule.h"

#include <cstdlib>

namespace GX_LIB {

namespace {

constexpr int kAlways = -1;
constexpr size_t kTextCapacity = 1024;
constexpr size_t kShortReplyCapacity = 128;
constexpr int kTextWaitMs = 6000;

enum Needs { kNothing = 0, kExtendedLogin = 1, kBlock = 2, kBoth = kExtendedLogin | kBlock };

Bytes Words(std::span<const uint32_t> words)
{
    Bytes bytes(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
        PutNumber(bytes, i * 4, 4, words[i]);
    return bytes;
}

} // namespace

struct CDeviceStateQuery::Rule {
    int command;
    Needs needs;
    int presenceItem;
    int item;
    size_t size;
    // These bytes of the answer are not the item's: they stay as the caller had them, or become zero.
    size_t gapStart = 0;
    size_t gapSize = 0;
    bool isGapZeroed = false;
};

const CDeviceStateQuery::Rule CDeviceStateQuery::kRules[] = {
    {40, kNothing, kAlways, kItemHasExtendedLogin, 1},
    {kStateExtraChannels, kExtendedLogin, kItemHasExtraChannels, kItemExtraChannels, 24, 12, 5},
    {43, kExtendedLogin, kItemHasAbility101, kItemAbility101, 24, 1, 1},
    {45, kNothing, kItemHasAbility108, kItemAbility108, 20},
    {48, kBoth, kItemHasAbility111, kItemAbility111, 128},
    {49, kExtendedLogin, kAlways, kItemSerial, 48},
    {51, kExtendedLogin, kAlways, kItemAbility39, 32},
    {52, kExtendedLogin, kAlways, kItemCounts, 16},
    {53, kNothing, kAlways, kItemHasExtendedLogin, 1},
    {54, kBlock, kItemHasAbility113, kItemAbility113, 16},
    {57, kBlock, kItemHasAbility116, kItemAbility116, 16},
    {58, kBlock, kItemHasAbility117, kItemAbility117, 52, 4, 48, true},
    {59, kNothing, kItemHasDeviceType, kItemDeviceType, 4},
    {61, kBlock, kItemHasAbility119, kItemAbility119, 64},
    {62, kBlock, kItemHasAbility120, kItemAbility120, 20},
    {63, kBlock, kItemHasAbility121, kItemAbility121, 16},
    {64, kBlock, kItemHasAbility123, kItemAbility123, 16},
    {65, kBlock, kItemHasAbility124, kItemAbility124, 4},
    {144, kNothing, kItemHasExtendedLogin, kItemHasLongText, 1},
    {145, kNothing, kItemHasExtendedLogin, kItemLongText, 96},
    {146, kNothing, kItemHasExtendedLogin, kItemHasShortText, 1},
    {147, kNothing, kItemHasExtendedLogin, kItemShortText, 64},
    {256, kNothing, kAlways, kItemLoginBit, 4},
    {257, kNothing, kAlways, kItemPreviewByte, 12},
    {4000, kNothing, kItemHasAbility108, kItemAbility108, 20},
};

int CDeviceStateQuery::Answer(int command)
{
    for (const Rule& rule : kRules)
        if (rule.command == command)
            return AnswerByRule(rule);

    switch (command) {
    case 17:
    case 18: return CDvrConfigModule::QueryInfo(m_device, command, m_buffer, m_length, m_waitMs);
    case 23: return CDvrConfigModule::QueryInfo(m_device, 14, m_buffer, m_length, m_waitMs);
    case 26: return AnswerTextAbilities();
    case 33: return AnswerOptionalNumber();
    case 42: return AnswerAutoRegister();
    case 46: return AnswerAbility103();
    case 47: return AnswerManyChannels();
    case 50: return AnswerName();
    case 56: return AnswerTimeServer();
    case 60: return AnswerAbility118();
    case 104: return AnswerAbility104();
    case 148: return AnswerChannelCounts();
    case 289: return AnswerNumberList();
    case 305: return CDvrConfigModule::QueryAlarmState(m_device, m_buffer, m_length, m_waitMs);
    default: return AnswerStored(command);
    }
}

int CDeviceStateQuery::AnswerByRule(const Rule& rule)
{
    if ((rule.needs & kExtendedLogin) && !Has(kItemHasExtendedLogin))
        return SDK_ERR_FAILED;
    if (m_buffer.size() < rule.size)
        return SDK_ERR_PARAMETER;
    if (((rule.needs & kBlock) && !EnsurePresent(kItemHasAbilityBlock)) ||
        (rule.presenceItem != kAlways && !EnsurePresent(rule.presenceItem)))
        return SDK_ERR_FAILED;

    Bytes gap(rule.gapSize);
    if (!rule.isGapZeroed)
        PutBytes(gap, 0, m_buffer.subspan(rule.gapStart));
    const int result = GiveItem(rule.item, rule.size);
    PutBytes(m_buffer, rule.gapStart, gap);
    return result;
}

int CDeviceStateQuery::AnswerTextAbilities()
{
    if (m_buffer.size() < sizeof(TextAbilities))
        return SDK_ERR_PARAMETER;
    Bytes text;
    const int result = Fetch(kInfoAbilityBlock, kTextCapacity, text, m_waitMs);
    if (text.empty())
        return result;
    const std::optional<TextAbilities> words = ParseTextAbilities(FieldView(text).Text());
    return words ? Give(Words(*words)) : SDK_ERR_FAILED;
}

int CDeviceStateQuery::AnswerOptionalNumber()
{
    Bytes reply;
    Fetch(33, kShortReplyCapacity, reply, m_waitMs);
    if (reply.size() == 4)
        return Give(reply);
    PutNumber(m_buffer, 0, 4, 0);
    return SDK_OK;
}

// A device without an ability block may still name this, and the next, in its text.
int CDeviceStateQuery::AnswerAutoRegister()
{
    constexpr size_t kSize = 20;
    if (EnsurePresent(kItemHasAbility107))
        return GiveItem(kItemAbility107, kSize);
    if (Has(kItemHasAbilityBlock) || !TextNames(kFunctionAutoRegister))
        return SDK_ERR_FAILED;
    return Give(std::array<uint8_t, kSize>{1});
}

int CDeviceStateQuery::AnswerTimeServer()
{
    constexpr size_t kSize = 12;
    if (!EnsurePresent(kItemHasAbilityBlock)) {
        if (!TextNames(kFunctionTimeServer))
            return SDK_ERR_FAILED;
        m_info.Apply({{kItemHasAbility115, {1}}, {kItemAbility115, {2}}});
    }
    return Has(kItemHasAbility115) ? GiveItem(kItemAbility115, kSize) : SDK_ERR_FAILED;
}

int CDeviceStateQuery::AnswerAbility103()
{
    constexpr uint32_t kDefault[] = {0x02010101};
    if (Has(kItemHasExtendedLogin))
        return EnsurePresent(kItemHasAbility103) ? GiveItem(kItemAbility103, 4) : SDK_ERR_FAILED;
    Bytes reply;
    Fetch(kInfoAbility103, kShortReplyCapacity, reply, m_waitMs);
    return reply.size() == kAbilityItemHeadSize + 4 ? GiveItem(kItemAbility103, 4) : Give(Words(kDefault));
}

int CDeviceStateQuery::AnswerManyChannels()
{
    if (!Has(kItemHasExtendedLogin) || !EnsurePresent(kItemHasAbilityBlock) || !Has(kItemHasNested))
        return SDK_ERR_FAILED;
    return m_info.LiveChannelCount() > 64 ? SDK_OK : SDK_ERR_PARAMETER;
}

int CDeviceStateQuery::AnswerName()
{
    if (!Has(kItemHasExtendedLogin))
        return SDK_ERR_FAILED;
    if (m_buffer.size() < 48)
        return SDK_ERR_PARAMETER;
    if (CDvrConfigModule::GetItemString(m_device, m_buffer, m_waitMs) < 0)
        m_info.Get(kItemDeviceName, m_buffer);
    m_length = int(FieldView(m_buffer).Text().size());
    return SDK_OK;
}

int CDeviceStateQuery::AnswerAbility118()
{
    constexpr size_t kSize = 32;
    if (m_buffer.size() < kSize)
        return SDK_ERR_PARAMETER;
    Bytes answer;
    if (!Has(kItemHasAbilityBlock))
        Fetch(kInfoAbility118, kShortReplyCapacity, answer, m_waitMs);
    if (!Has(kItemHasAbilityBlock) || !Has(kItemHasAbility118))
        return SDK_ERR_FAILED;
    if (answer.size() != kSize)
        answer.assign(kSize, 0);
    m_info.Get(kItemAbility118, answer);
    return Give(answer);
}

int CDeviceStateQuery::AnswerAbility104()
{
    const int result = AnswerStored(kItemAbility104);
    m_info.SetNumber(kItemAbility104TopBit, FieldView(m_buffer.first(m_length)).U32(28) >> 31);
    return result;
}

int CDeviceStateQuery::AnswerChannelCounts()
{
    return Give(Words(std::array{uint32_t(m_info.ChannelCount()), uint32_t(m_info.ListedExtraChannels())}));
}

int CDeviceStateQuery::AnswerNumberList()
{
    std::array<uint32_t, 12> words{};
    if (m_buffer.size() < sizeof(words))
        return SDK_ERR_FAILED;
    Bytes text;
    Fetch(27, kShortReplyCapacity, text, m_waitMs);
    CStrParse parts("::");
    if (!parts.Parse(FieldView(text).Text())) {
        PutBytes(m_buffer, 0, Words(words));
        return SDK_OK;
    }
    for (int i = 0; i < 4; ++i)
        words[i] = uint32_t(std::strtol(parts.GetItem(i).c_str(), nullptr, 10));
    words[0] = words[0] == 1;
    return Give(Words(words));
}

int CDeviceStateQuery::AnswerStored(int item)
{
    m_length = std::max(m_info.Get(item, m_buffer), 0);
    return m_length > 0 ? SDK_OK : SDK_ERR_FAILED;
}

int CDeviceStateQuery::Give(ByteSpan answer)
{
    if (answer.size() > m_buffer.size())
        return SDK_ERR_PARAMETER;
    PutBytes(m_buffer, 0, answer);
    m_length = int(answer.size());
    return SDK_OK;
}

int CDeviceStateQuery::GiveItem(int item, size_t size)
{
    Bytes answer(size);
    m_info.Get(item, answer);
    return Give(answer);
}

bool CDeviceStateQuery::EnsurePresent(int presenceItem)
{
    if (!Has(presenceItem))
        CDvrConfigModule::QueryAbility(m_device, m_waitMs);
    return Has(presenceItem);
}

int CDeviceStateQuery::Fetch(int code, size_t capacity, Bytes& reply, int waitMs)
{
    reply.resize(capacity);
    int length = 0;
    const int result = CDvrConfigModule::QueryInfo(m_device, code, reply, length, waitMs);
    reply.resize(result < 0 ? 0 : length);
    return result;
}

bool CDeviceStateQuery::TextNames(TextFunction function)
{
    Bytes text;
    Fetch(kInfoAbilityBlock, kTextCapacity, text, kTextWaitMs);
    const std::optional<TextAbilities> words = ParseTextAbilities(FieldView(text).Text());
    return words && (*words)[function] != 0;
}

} // namespace GX_LIB
