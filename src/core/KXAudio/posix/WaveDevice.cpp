// The native builds exist for the sanitizers, and behave like a computer without sound hardware.
#include "KXAudio/WaveDevice.h"

std::unique_ptr<WaveInput> WaveInput::Open()
{
    return nullptr;
}

std::unique_ptr<WaveOutput> WaveOutput::Open()
{
    return nullptr;
}
