// A device chooses the bytes of the files that the device library writes for a method, so those go only to the one
// file that the method allowed: the very file that the user chose in the save dialog, or a file in the site's own
// folder for the method's kind of file.
#pragma once

#include "plugin/storage/ReadCheck.h"

#include <string>

// While it lives, the write rules let the engine's writers on this thread make only the target, first as unfinished
// and then under its name, for this site alone. A file that is there is replaced only when the user chose it or the
// control made it for the site.
class DeviceFileScope {
public:
    // The target as it is resolved.
    DeviceFileScope(const SiteFiles& files, std::wstring target);
    ~DeviceFileScope();
    DeviceFileScope(const DeviceFileScope&) = delete;
    DeviceFileScope& operator=(const DeviceFileScope&) = delete;

    // Of this thread, or null.
    static const DeviceFileScope* Current();

    const PageSite& Site() const { return m_files.Site(); }
    // For a path that is resolved.
    bool Allows(const std::wstring& resolved, bool exists) const;

private:
    const SiteFiles& m_files;
    const std::wstring m_target;
    const DeviceFileScope* const m_outer;
};

// Where a device's file of the kind may go: the resolved target, or nothing. The site's own folder for the kind is
// made when the target lies in it.
std::optional<std::wstring> KXDeviceFileTarget(const SiteFiles& files, const std::wstring& path, KXFileKind kind);
