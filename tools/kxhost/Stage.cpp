/*
 * Builds the whole line first, then hands it to a single unbuffered WriteFile call.
 */
#include "kxhost/Stage.h"

#include <windows.h>

#include <string>

void TellStage(const char* stage)
{
    const std::string line = std::string("@host ") + stage + '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), DWORD(line.size()), &written, nullptr);
}
