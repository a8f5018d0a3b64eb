/*
 * Keeps each accepted name in a set, so a repeat never reaches the joined text.
 */
#include "KXPanel/FontFamilies.h"

void FontFamilies::Add(std::wstring_view name)
{
    if (name.empty() || name.find(L'@') != name.npos || !m_seen.emplace(name).second)
        return;
    if (!m_joined.empty())
        m_joined.push_back(L',');
    m_joined.append(name);
}
