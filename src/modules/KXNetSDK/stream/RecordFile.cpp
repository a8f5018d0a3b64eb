#include "KXNetSDK/stream/RecordFile.h"

#include "kxbase/KXString.h"

CKXTime KX_TimeFromRecord(const SdkDateTime& time)
{
    return CKXTime::FromFields(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

SdkDateTime KX_TimeToRecord(const CKXTime& time)
{
    return {time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute(), time.GetSecond()};
}

KXRecordDescriptor DescriptorOf(const DvrRecordFileInfo& file)
{
    return {.channel = uint32_t(file.channel),
            .start = KX_TimeFromRecord(file.start),
            .end = KX_TimeFromRecord(file.end),
            .disk = file.diskNumber,
            .firstPosition = file.firstPosition,
            .cluster = file.startCluster,
            .secondPosition = file.secondPosition,
            .fileType = file.trailingPosition,
            .occurrence = file.recordKind,
            .kilobytes = file.fileSize};
}

DvrRecordFileInfo RecordFileOf(const KXRecordDescriptor& descriptor, uint32_t pictureIndex)
{
    DvrRecordFileInfo file{.channel = int32_t(descriptor.channel),
                           .fileSize = descriptor.kilobytes,
                           .start = KX_TimeToRecord(descriptor.start),
                           .end = KX_TimeToRecord(descriptor.end),
                           .diskNumber = descriptor.disk,
                           .startCluster = descriptor.cluster,
                           .recordKind = descriptor.occurrence,
                           .firstPosition = descriptor.firstPosition,
                           .secondPosition = descriptor.secondPosition,
                           .trailingPosition = descriptor.fileType,
                           .explicitEnd = pictureIndex};
    KX_StrCopy80(file.fileName, descriptor.Format().c_str());
    return file;
}
