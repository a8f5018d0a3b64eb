// What a page cannot see, and a test wants to.
#pragma once

#include "kxhost/Dispatch.h"

// Of this process.
int CountThreads();
int CountHandles();
int CountSockets();
// Megabytes of the address space in use, reserved or committed: what a 32-bit process may run out of.
int AddressSpaceMegabytes();

// Calls a method of a dual interface through its table, and gives the HRESULT itself: IDispatch hides an S_FALSE.
HRESULT CallDirectly(IDispatch& object, std::wstring method, Arguments arguments);
// The methods of a dual interface, as listMethods gives them to a script.
std::wstring ListMethods(IDispatch& object);
