#pragma once

struct KXModuleOps;

// The module "KXShow", which creates "IKXShow" and "IKXShowDrawOSD" for any URL.
int KXShow_GetModuleOps(KXModuleOps* ops);
