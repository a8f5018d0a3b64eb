// What a page cannot see, and a test wants to.
#pragma once

#include "kxhost/Dispatch.h"

// Of this process.
int CountThreads();
int CountHandles();
int CountSockets();
// How many handles of each type, as "TYPE:COUNT ..." in the order of the types' names.
std::wstring HandleKinds();
// Megabytes of the address space that Windows code has reserved or committed: what a 32-bit process may run out of.
int AddressSpaceMegabytes();
// What the system reports as reserved without Windows code having asked for it, as "BASE:SIZE ..." in bytes. Under
// Wine the host side's own memory lies in there, beside unclaimed gaps.
std::wstring ForeignRegions();

// Calls a method of a dual interface through its table, and gives the HRESULT itself: IDispatch hides an S_FALSE.
HRESULT CallDirectly(IDispatch& object, std::wstring method, Arguments arguments);
// The methods of a dual interface, as listMethods gives them to a script.
std::wstring ListMethods(IDispatch& object);
