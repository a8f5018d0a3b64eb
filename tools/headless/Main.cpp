// headless URL...: plays live RTSP streams without a display, for the benchmark and for profilers.
// It answers each line of its input with "decoded N", the number of pictures so far, and ends with its input.
#include "KXCodec/CodecModule.h"
#include "KXCore/KXCore.h"
#include "KXCore/player/MRVPlayer.h"
#include "KXRtsp/RtspModule.h"

#include <iostream>
#include <list>

namespace {

int CountPicture(void* count, void*, KXEvent code, void*, intptr_t)
{
    *static_cast<std::atomic<int>*>(count) += code == KXEvent::FrameDecoded;
    return kOk;
}

void PlayUntilInputEnds(std::span<char*> urls)
{
    std::atomic<int> decoded = 0;
    std::atomic<int> unused = 0;
    std::list<IMRVPlayer> players;
    for (const char* url : urls) {
        IMRVPlayer& player = players.emplace_back(nullptr);
        // A player relays its pictures only when it has two subscribers.
        player.PacketSignal().Connect(&decoded, CountPicture);
        player.PacketSignal().Connect(&unused, CountPicture);
        player.OpenUrl(url);
        player.Play();
    }
    for (std::string line; std::getline(std::cin, line);)
        std::cout << "decoded " + std::to_string(decoded) + "\n" << std::flush;
}

} // namespace

int main(int argc, char** argv)
{
    constexpr KXModule kModules[] = {{"KXCodec", KXCodec_GetModuleOps}, {"KXRtsp", KXRtsp_GetModuleOps}};
    KXCore_Init(nullptr, kModules);
    PlayUntilInputEnds({argv + 1, argv + argc});
    return KXCore_Uninit();
}
