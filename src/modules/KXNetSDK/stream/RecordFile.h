// Between the library's record of a file and the engine's descriptor of it.
#pragma once

#include "KXMedia/KXRecordDescriptor.h"
#include "devicelib/SdkTypes.h"

CKXTime KX_TimeFromRecord(const SdkDateTime& time);
SdkDateTime KX_TimeToRecord(const CKXTime& time);

KXRecordDescriptor DescriptorOf(const DvrRecordFileInfo& file);
DvrRecordFileInfo RecordFileOf(const KXRecordDescriptor& descriptor, uint32_t pictureIndex);
