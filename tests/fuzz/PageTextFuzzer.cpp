// Links: PluginText
#include "os/CodePage.h"
#include "plugin/text/FileNames.h"
#include "plugin/text/PageTexts.h"
#include "plugin/text/PlaybackXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The copy ends in a zero, which c_str needs. A zero within the input cuts the text short for
    // KXParseStreamIds alone.
    const std::string text(AsText({data, size}));
    int channel = 0;
    int stream = 0;
    KXParseStreamIds(text.c_str(), channel, stream);
    KXRecordFileDesc desc;
    KXParseRecordFileDesc(text, desc);
    ColourReader().Read(text);
    // An odd size passes true, so the input reaches both settings.
    TransformToPlaybackXml(text, size % 2 != 0, {true, true});

    const std::wstring wide = os::Utf8ToWide(text);
    IsPictureUrl(wide);
    return 0;
}
