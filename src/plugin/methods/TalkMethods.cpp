#include "plugin/methods/TalkMethods.h"

#include "KXCodec/CodecModule.h"
#include "KXMedia/KXVideoCodec.h"
#include "plugin/control/PluginCore.h"
#include "plugin/control/SiteShare.h"

#include <mmsystem.h>

namespace {

// Only asks; nothing is opened.
bool HasMicrophone()
{
    constexpr WAVEFORMATEX kFormat = {.wFormatTag = WAVE_FORMAT_PCM,
                                      .nChannels = 1,
                                      .nSamplesPerSec = 44100,
                                      .nAvgBytesPerSec = 88200,
                                      .nBlockAlign = 2,
                                      .wBitsPerSample = 16};
    return waveInOpen(nullptr, WAVE_MAPPER, &kFormat, 0, 0, WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR;
}

} // namespace

// Counting the devices loads the driver as a question would, but on a thread of its own, so that the page never waits
// for it. The system's sound keeps one thread of its own from then on, as after any first use of sound.
TalkMethods::TalkMethods() : m_soundDriverLoaded(std::async(std::launch::async, [] { waveInGetNumDevs(); })) {}

STDMETHODIMP TalkMethods::ITalkStart(BSTR url, LONG* result)
{
    return ITalkStartEx(url, nullptr, nullptr, nullptr, result);
}

STDMETHODIMP TalkMethods::ITalkStartEx(BSTR url, BSTR encryptKey, BSTR decryptKey, BSTR mediaKey, LONG* result)
{
    return Answer(result, [&]() -> int {
        m_soundDriverLoaded.wait();
        if (!HasMicrophone())
            return kFailed;
        const Ansi device(url);
        const int started = KXStartSiteTalk(Site(), device.Text(), [&] {
            return KXCore_TalkStart(device, Ansi(encryptKey), Ansi(decryptKey), Ansi(mediaKey));
        });
        if (started == kOk)
            m_talkUrls.insert(device.Text());
        return started;
    });
}

STDMETHODIMP TalkMethods::ITalkSetKey(BSTR url, BSTR encryptKey, BSTR decryptKey, BSTR mediaKey)
{
    return Guard([&] {
        const Ansi device(url);
        KXWithSiteTalk(Site(), device.Text(),
                       [&] { KXCore_TalkSetKey(device, Ansi(encryptKey), Ansi(decryptKey), Ansi(mediaKey)); });
    });
}

STDMETHODIMP TalkMethods::ITalkStop(BSTR url)
{
    return Guard([&] { StopTalk(Ansi(url).Text()); });
}

// Both texts are Base64: an audio file, and its sound as 16-bit mono samples at 8000 Hz.
STDMETHODIMP TalkMethods::IConvertToPCM(BSTR src, BSTR* data)
{
    bool isConverted = false;
    const HRESULT result = Answer(data, [&] {
        const auto converter = KXCast<IKXConvertVideo>(KXCodec_CreateInterface(IKXConvertVideo::kName));
        std::string samples;
        isConverted = converter && src && converter->ConvertToPCM(Ansi(src).Text(), {}, samples) == kOk;
        return samples;
    });
    return result == S_OK && !isConverted ? S_FALSE : result;
}

void TalkMethods::ReleaseTalk()
{
    for (const std::string& url : std::exchange(m_talkUrls, {}))
        StopTalk(url);
}

void TalkMethods::StopTalk(const std::string& url)
{
    m_talkUrls.erase(url);
    // The engine has one talk for a URL, which a page of another site may have started too.
    KXEndSiteTalk(Site(), url, [&] { CKXPluginCore::TalkStop(url.c_str()); });
}
