#include "KXNetSDK/upgrade/UpgradeStatus.h"

#include <algorithm>

namespace {

constexpr int kComplete = 100;
constexpr int kTransferShare = kComplete / 2;
// From here on a device may be restarting, and silent for long.
constexpr int kNearlyComplete = 99;
constexpr uint32_t kWatchdogMs = 30'000;

} // namespace

void CUpgradeStatus::Reset(KXUpgradeState state)
{
    CKXGuard guard(m_lock);
    m_state = state;
    m_progress = 0;
    m_watchdog.Set(kWatchdogMs);
    m_firstLook.reset();
}

void CUpgradeStatus::SetState(KXUpgradeState state)
{
    CKXGuard guard(m_lock);
    m_state = state;
}

void CUpgradeStatus::SetTransferred(uint64_t bytes, uint64_t total)
{
    CKXGuard guard(m_lock);
    m_state = kUpgradeTransferring;
    m_progress = total == 0 ? 0 : int(std::min(bytes, total) * kTransferShare / total);
}

void CUpgradeStatus::SetWritten(int64_t percent)
{
    CKXGuard guard(m_lock);
    m_state = kUpgradeWriting;
    m_progress = kTransferShare + int(std::clamp<int64_t>(percent, 0, kComplete)) / 2;
}

KXUpgradeState CUpgradeStatus::GetState() const
{
    CKXGuard guard(m_lock);
    return m_state;
}

int CUpgradeStatus::GetProgress() const
{
    CKXGuard guard(m_lock);
    return m_progress;
}

int CUpgradeStatus::PollProgress()
{
    CKXGuard guard(m_lock);
    const bool isRunning = m_state == kUpgradeTransferring || m_state == kUpgradeWriting;
    if (isRunning && m_watchdog.IsExpired(true)) {
        if (m_firstLook == m_progress && m_progress < kNearlyComplete)
            m_state = kUpgradeFailed;
        m_firstLook = m_firstLook ? std::nullopt : std::optional(m_progress);
    }
    return m_progress;
}
