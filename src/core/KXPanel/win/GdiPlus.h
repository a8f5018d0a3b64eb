// GDI+, with the headers that it expects before it.
#pragma once

#include "os/win/Windows.h"

#include <objidl.h>

#include <gdiplus.h>
