#pragma once

#include "devicelib/device/Device.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace GX_LIB {

// A part of the manager that keeps sessions on devices. Results are 0 or an SdkError.
class IDvrModule {
public:
    // With the library's first start and its last stop.
    virtual bool Start() { return true; }
    virtual int Stop() = 0;
    // Ends the sessions of a device that is logging out. A failure keeps the device logged in.
    virtual int DropDevice(CDvrDevice& device) = 0;

protected:
    ~IDvrModule() = default;
};

// The calling thread's last error.
int DvrGetLastError();
void DvrSetLastError(int code);

// For a function that gives a handle: sets the last error and gives none.
SdkHandle FailWith(int code);
// For one that gives a truth value: a negative result becomes the last error, and false.
bool Succeeded(int result);

// Moves the entries that match out of a module's list, in their order; the caller holds the list's lock.
template <class Entry, class Matches>
std::vector<Entry> TakeIf(std::vector<Entry>& entries, const Matches& matches)
{
    std::vector<Entry> taken;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(taken), matches);
    std::erase_if(entries, matches);
    return taken;
}

} // namespace GX_LIB
