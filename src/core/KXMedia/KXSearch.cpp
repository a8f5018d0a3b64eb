#include "KXMedia/KXSearch.h"

int IKXFSSearchParam::GetFileRequest(KXFileRequest* request) const
{
    if (!request)
        return kBadArgument;
    *request = {.maskA = masks[0].a,
                .maskB = masks[0].b,
                .start = start.GetPacked(),
                .end = end.GetPacked(),
                .fileType = fileType,
                .kind = kind};
    return kOk;
}

std::optional<int> IKXFSSearchParam::FindChannel(int first) const
{
    for (int channel = first; channel < kChannelCount; ++channel) {
        const KXChannelMasks& block = masks[channel / 64];
        const int word = channel / 32 % 2;
        if ((block.a[word] | block.b[word]) & KX_Bit(channel))
            return channel;
    }
    return std::nullopt;
}

IFSSearchEvtParam::IFSSearchEvtParam()
{
    constexpr uint32_t kEventTypeCount = 128;
    kind = kEvents;
    for (KXBitSet& types : m_types)
        KX_BitSetResize(&types, kEventTypeCount);
}

int IFSSearchEvtParam::GetEventRequest(KXEventRequest* request) const
{
    if (!request)
        return kBadArgument;
    *request = {.masks = masks[0],
                .start = start.GetPacked(),
                .end = end.GetPacked(),
                .eventValue = m_eventValue,
                .types = m_types};
    return kOk;
}

int IFSSearchEvtParam::SetTypesAt(size_t index, const KXBitSet& types)
{
    if (!GetTypesAt(index))
        return kBadArgument;
    m_types[index + 1] = types;
    return kOk;
}

const KXBitSet* IFSSearchEvtParam::GetTypesAt(size_t index) const
{
    return index < m_types.size() - 1 ? &m_types[index + 1] : nullptr;
}
