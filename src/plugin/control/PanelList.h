#pragma once

#include <algorithm>
#include <vector>

// Side panels, which pages name by their position. It does not own them.
template <class Panel>
class PanelList {
public:
    int Add(Panel* panel)
    {
        m_panels.push_back(panel);
        return int(m_panels.size()) - 1;
    }

    void Remove(const Panel* panel) { std::erase(m_panels, panel); }
    Panel* Get(int index) const { return size_t(index) < m_panels.size() ? m_panels[size_t(index)] : nullptr; }

private:
    std::vector<Panel*> m_panels;
};
