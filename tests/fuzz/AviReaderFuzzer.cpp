// Links: KXRecord
#include "KXRecord/reader/AviFileR.h"
#include "LocalReader.h"

// Input of any length will do, as ExerciseReader pads short files.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ExerciseReader(*KXMake<CKXAVIFileR>(), {data, size});
    return 0;
}
