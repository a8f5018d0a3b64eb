// The header that widl makes from KXPlugin.idl, after those that it expects.
#pragma once

#include "plugin/com/Ole.h"

#include <KXPlugin.h>
