#include "kxbase/KXSettings.h"

#include "kxbase/KXMutex.h"

namespace {

constexpr char kFactoryKey[] = "4958607182736495";

CKXMutex g_settingsLock;
std::string g_defaultKey;

} // namespace

std::string KX_GetDefaultKey()
{
    CKXGuard guard(g_settingsLock);
    return g_defaultKey.empty() ? kFactoryKey : g_defaultKey;
}

void KX_SetDefaultKey(std::string_view key)
{
    CKXGuard guard(g_settingsLock);
    g_defaultKey = key;
}
