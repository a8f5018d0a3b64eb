#pragma once

#include "KXMedia/KXModule.h"

class CKXFileDescList;

// The module "KXRecord": writers ("IKXStreamFileW") for "filew://local/" URLs and readers ("IKXStreamFileR") for
// "filer://local/" URLs, chosen by their "format=".
int KXRecord_GetModuleOps(KXModuleOps* ops);
KXPtr<IKXInterface> KXRecord_CreateInterface(const char* name, const char* url);

// Fills in length, times and format of each "kvr" and "avi" file of the list that can be read.
int KX_DescribeLocalFiles(CKXFileDescList& files);
