// The page counts seconds since 1970; players go by the local date and time.
#pragma once

#include "kxbase/KXTime.h"

// Sets the fields of `base`. One that a CKXTime cannot hold, such as the year 1999, stays as it was.
CKXTime TimeFromPage(int32_t seconds, CKXTime base);
// An unset time gives the last day of November 1999, by which pages know it.
int32_t TimeForPage(const CKXTime& time);
