// The device network library's callbacks, which become events of the device concerned. They run on the library's
// event thread; `user` is the manager that registered them.
#pragma once

#include "devicelib/SdkTypes.h"

class IZUTAManager;

// A library that someone else has started may go on calling after the manager is gone. So calls count only between
// these two, of which the second waits for a running one.
void ListenToLibrary(IZUTAManager* manager);
void StopListeningToLibrary(IZUTAManager* manager);

void OnLibDisconnect(SdkHandle login, const char* address, int port, void* user);
void OnLibReconnect(SdkHandle login, const char* address, int port, void* user);
void OnLibMessage(int type, SdkHandle login, const uint8_t* data, int length, const char* address, int port,
                  void* user);

// Whether the library has reported the loss of this login's link before any device held the login, and it has not come
// back since. Each loss is given once.
bool TakeUnclaimedLoss(SdkHandle login);
