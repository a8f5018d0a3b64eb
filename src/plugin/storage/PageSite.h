// The site of the page that scripts a control, and the administrator's list of the sites that may.
#pragma once

#include <optional>
#include <string>
#include <vector>

class PageSite {
public:
    // A container that names no page.
    static PageSite LocalProgram();
    // The site of a page at that URL; a local program's for a URL that cannot be read.
    static PageSite OfUrl(const std::wstring& url);

    // "https://nvr.example:443", or "local".
    const std::wstring& Origin() const { return m_origin; }
    // A plain folder name, unique to the site.
    const std::wstring& FolderName() const { return m_folderName; }
    bool IsLocalProgram() const;

    bool operator==(const PageSite& other) const { return m_origin == other.m_origin; }
    bool operator<(const PageSite& other) const { return m_origin < other.m_origin; }

private:
    explicit PageSite(std::wstring origin);

    std::wstring m_origin;
    std::wstring m_folderName;
};

// Whether the site may use the control at all: every site may while no list is installed.
bool KXIsSiteAllowed(const PageSite& site);
// The sites of the installed list; nothing when no list is installed.
std::optional<std::vector<std::wstring>> KXAllowedSites();
// Replaces the list, for the whole computer, where only administrators may write. An empty text removes it.
// E_INVALIDARG for a list with an item that is no URL.
long KXInstallSiteList(const std::wstring& list);
