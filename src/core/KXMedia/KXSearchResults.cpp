#include "KXMedia/KXSearchResults.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXString.h"
#include "kxbase/KXTime.h"

namespace {

std::string TimeText(uint32_t packed, const std::string& suffix = {})
{
    CKXString text;
    CKXTime::FromPacked(packed).Format(text);
    return text.CStr() + suffix;
}

void DumpFile(const KXFILEAVINFO& file)
{
    KX_Log("<--------------KXFILEAVINFO--------------->\n");
    KX_Log("\t\tIDC = %d, Stream = %d\n", file.idc, file.stream);
    KX_Log("\t\tIDD = %d, IDP = %d, IDB = %d, IDF = %d\n", file.idd, file.idp, file.idb, file.idf);
    KX_Log("\t\tCodecV = %d, Width = %d, Height = %d\n", file.codecV, file.width, file.height);
    KX_Log("\t\tCodecA = %d, freq = %d\n", file.codecA, file.freq);
    KX_Log("\t\tTime Start = %s\n", TimeText(file.start, KX_Format(".%3d", file.startMs)).c_str());
    KX_Log("\t\tTime Stop  = %s\n", TimeText(file.stop, KX_Format(".%03d", file.stopMs)).c_str());
    KX_Log("\t\tLength = 0x%08x\n", file.length);
    KX_Log("\t\tType = 0x%04x, Flag = 0x%04x\n", file.type, file.flag);
}

void DumpEvent(const KXEVT& event)
{
    KX_Log("<===============KXEVT=================>\n");
    KX_Log("\t\tIDC = %d, IDS = %d, IDB = %d, IDP = %d, IDD = %d\n", event.idc, event.ids, event.idb, event.idp,
           event.idd);
    KX_Log("\t\tIDEvt = %d, IDFile = %d, IDClus = %d, IDFrame = %d\n", event.idEvt, event.idFile, event.idClus,
           event.idFrame);
    KX_Log("\t\tRecord = %d, Event = %d, Source[0] = %d, Source[1] = %d\n", event.record, event.event, event.source[0],
           event.source[1]);
    KX_Log("\t\tTriggle Time: %s, Times = %d s\n\n", TimeText(event.trigger).c_str(), event.seconds);
}

} // namespace

void IKXFileAVList::Dump() const
{
    KX_Log("IKXFileAVList::%s(%d)--------------->Enter(%d).\n", "IKXFileAVList::Dump", __LINE__, GetCount());
    std::for_each(begin(), end(), DumpFile);
    KX_Log("IKXFileAVList::%s(%d)--------------->Leave.\n", "IKXFileAVList::Dump", __LINE__);
}

void IKXFilePICList::DumpItem(const KXPIC& picture)
{
    KX_Log("<-------------------KXPIC(%u:%u)--------------------------->\n", picture.firstNumber, picture.secondNumber);
    KX_Log("\t\tIDC = %d, IDS = %d\n", picture.idc, picture.ids);
    KX_Log("\t\tIDD = %d, IDP = %d, IDB = %d, IDF = %d\n", picture.idd, picture.idp, picture.idb, picture.idf);
    KX_Log("\t\tWidth = %u, Height = %u\n", picture.width, picture.height);
    KX_Log("\t\tCodec = %u, Flag = 0x%04x, Type = 0x%04x\n", picture.codec, picture.flag, picture.type);
    KX_Log("\t\tLength = %u\n", picture.length);
    KX_Log("\t\tTime  = %s\n", TimeText(picture.time, KX_Format(".%03d", picture.milliseconds)).c_str());
}

void IKXFilePICList::Dump() const
{
    KX_Log("IKXFilePICList::%s(%d)--------------->Enter(%d).\n", "IKXFilePICList::Dump", __LINE__, GetCount());
    std::for_each(begin(), end(), DumpItem);
    KX_Log("IKXFilePICList::%s(%d)--------------->Leave.\n", "IKXFilePICList::Dump", __LINE__);
}

void IKXEventList::Dump() const
{
    KX_Log("<------------IKXEventList::Count = %d-------------->\n", GetCount());
    std::for_each(begin(), end(), DumpEvent);
}
