/*
 * Clears the noted input before judging it, so a stale one is spent too.
 */
#include "KXPanel/UserGesture.h"

#include <utility>

bool UserGesture::Take(uint64_t nowMs)
{
    const std::optional<uint64_t> noted = std::exchange(m_noted, std::nullopt);
    return noted && *noted <= nowMs && nowMs - *noted <= kLifetimeMs;
}
