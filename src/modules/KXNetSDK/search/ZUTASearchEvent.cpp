#include "KXNetSDK/search/ZUTASearchEvent.h"

#include "devicelib/DeviceSdk.h"

namespace {

constexpr int kLoginWaitMs = 15'000;
constexpr int kEventQuery = 3019;
constexpr size_t kRecordSize = 28;
constexpr size_t kEventsPerPage = 1024;

std::optional<int> AskLibrary(SdkHandle login, const KXEventRequest&, std::span<uint8_t> buffer, int waitMs)
{
    int size = 0;
    if (!SDK_GetDevConfig(login, kEventQuery, buffer.data(), int(buffer.size()), &size, waitMs))
        return std::nullopt;
    return size;
}

} // namespace

IZUTASearchEvent::IZUTASearchEvent(ZUTAManagerPtr manager)
    : IZUTASearch(std::move(manager), kLoginWaitMs), m_query(AskLibrary)
{
}

int IZUTASearchEvent::Open(const char* url, const IKXFSSearchParam& conditions, const char* encryptKey,
                           const char* decryptKey)
{
    if (IsOpen())
        return kWrongState;
    const auto* eventConditions = dynamic_cast<const IFSSearchEvtParam*>(&conditions);
    if (!eventConditions || KX_BitSetIsEmpty(eventConditions->GetTypes()))
        return kBadArgument;
    m_conditions.CopyFrom(*eventConditions);
    return OpenDevice(url, conditions, encryptKey, decryptKey);
}

int IZUTASearchEvent::SearchEvent(IKXEventList* events, int maximum)
{
    if (!events)
        return kBadArgument;
    return Collect(maximum, [&] {
        const std::optional<KXEVT> event = m_results.RemoveHead();
        if (event)
            events->Insert(*event);
        return event.has_value();
    });
}

int IZUTASearchEvent::FetchPage()
{
    KXEventRequest request;
    m_conditions.GetEventRequest(&request);
    request.start = m_pageStart.GetPacked();
    std::vector<uint8_t> page(kEventsPerPage * kRecordSize);
    const std::optional<int> size = m_query(Login(), request, page, TimeoutMs());
    if (!size || *size < 0 || size_t(*size) > page.size()) {
        Finish();
        return kFailed;
    }

    const size_t count = size_t(*size) / kRecordSize;
    for (size_t index = 0; index < count; ++index)
        AddResult(ByteSpan(page).subspan(index * kRecordSize, kRecordSize));
    if (count < kEventsPerPage || m_pageStart.GetPacked() <= request.start)
        Finish();
    return kOk;
}

void IZUTASearchEvent::AddResult(ByteSpan record)
{
    ByteReader in(record);
    KXEVT event{.idc = in.U8(), .event = in.U8(), .source = {in.U8(), in.U8()}, .trigger = in.U32()};
    const CKXTime start = CKXTime::FromPacked(event.trigger);
    const CKXTime end = CKXTime::FromPacked(in.U32());
    event.seconds = uint16_t(end.DiffSeconds(start));
    m_results.Insert(event);
    PassResult(start, end);
}
