#include "KXMedia/KXSmartPacket.h"

#include <algorithm>

std::optional<SmartContainer> KX_ReadSmartContainer(const CPacket* packet)
{
    if (!packet || !packet->IsSmartFrame())
        return std::nullopt;

    const ByteSpan payload = packet->Payload();
    ByteReader in(payload);
    const uint32_t totalLength = in.U32();
    const uint16_t sectionCount = in.U16();
    if (!in.Skip(2).Ok())
        return std::nullopt;

    SmartContainer container;
    container.bytes = payload.first(std::min<size_t>(totalLength, payload.size()));
    while (container.sections.size() < sectionCount) {
        const SmartSection section{.type = in.U16(), .itemCount = in.U16(), .size = in.U32(), .offset = in.U32()};
        if (!in.Ok())
            break;
        container.sections.push_back(section);
    }
    return container;
}
