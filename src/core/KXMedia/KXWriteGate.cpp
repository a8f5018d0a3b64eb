#include "KXMedia/KXWriteGate.h"

#include <atomic>

namespace {

std::atomic<KXWriteCheck> g_check = nullptr;

} // namespace

void KX_SetWriteCheck(KXWriteCheck check)
{
    g_check = check;
}

bool KX_MayWrite(const std::string& path, KXFileKind kind)
{
    return KX_CheckedWritePath(path, kind).has_value();
}

std::optional<std::string> KX_CheckedWritePath(const std::string& path, KXFileKind kind)
{
    const KXWriteCheck check = g_check;
    return check ? check(path, kind) : std::optional(path);
}
