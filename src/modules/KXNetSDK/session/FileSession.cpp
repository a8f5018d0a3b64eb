#include "KXNetSDK/session/FileSession.h"

#include "kxbase/KXLog.h"

#include <algorithm>

namespace {

constexpr size_t kPlaySpeedOffset = 29 - ZUTAMsgHeader::kFieldsOffset;

} // namespace

CZUTAStreamFile::CZUTAStreamFile() : CZUTAStreamBase(ZUTASessionKind::RecordFile)
{
    SetAutoReconnect(false);
}

int CZUTAStreamFile::ParseUrl(const CKXUrl& url)
{
    const std::optional<SessionFile> file = ParseSessionFile(url.Path());
    if (!file || !ParseTimeout(url.Path()))
        return kBadArgument;
    m_file = *file;
    KX_Log("File: %s\n", url.ForLog().c_str());
    return kOk;
}

void CZUTAStreamFile::OnStop()
{
    CZUTAStreamBase::OnStop();
    m_isOpen = false;
}

int CZUTAStreamFile::SendOpen()
{
    return m_file.descriptor ? SendOpenByName(*m_file.descriptor) : SendOpenByTime();
}

int CZUTAStreamFile::SendOpenByName(const KXRecordDescriptor& descriptor)
{
    const bool isRecording = descriptor.fileType == KXRecordDescriptor::kRecording;
    ZUTARequest request(ZUTACommand::OpenByName, Credentials());
    ByteWriter& fields = request.Fields();
    fields.U16(uint16_t(descriptor.channel)).U32(descriptor.start.GetPacked());
    fields.U8(uint8_t(descriptor.disk)).U32(descriptor.cluster).U8(uint8_t(descriptor.fileType));
    fields.U8(uint8_t(descriptor.secondPosition)).U8(uint8_t(descriptor.firstPosition));
    fields.U8((descriptor.occurrence & KXRecordDescriptor::kSubStream) != 0);
    fields.U32(isRecording ? descriptor.end.GetPacked() : m_file.pictureIndex);
    return SendOpenRequest(request);
}

int CZUTAStreamFile::SendOpenByTime()
{
    ZUTARequest request(ZUTACommand::OpenByTime, Credentials());
    ByteWriter& fields = request.Fields();
    fields.U16(uint16_t(m_file.stream.idc)).U32(m_file.start.GetPacked()).U32(m_file.end.GetPacked());
    fields.U8(m_file.fileType).U8(uint8_t(m_file.stream.ids - 1)).U8(uint8_t(m_file.mainType)).I32(m_file.subType);

    CKXGuard guard(m_mutex);
    m_pendingSeek = m_pendingSeek.value_or(m_file.start);
    return SendOpenRequest(request);
}

int CZUTAStreamFile::SendPlay()
{
    m_isOpen = true;
    return ApplyPendingSeek();
}

int CZUTAStreamFile::Seek(const CKXTime& time)
{
    if (!time.IsSet())
        return kBadArgument;
    CKXGuard guard(m_mutex);
    if (const int result = PostRequest([this] { ApplyPendingSeek(); }); result != kOk)
        return result;
    m_pendingSeek = time;
    SetState(kStreamHeld);
    return kOk;
}

int CZUTAStreamFile::ApplyPendingSeek()
{
    CKXGuard guard(m_mutex);
    if (!m_isOpen || !m_pendingSeek)
        return kOk;
    const int result = SeekTime(*std::exchange(m_pendingSeek, std::nullopt));
    if (!IsStreaming())
        SendPlaySpeed(m_direction, std::max(m_speed, 1));
    return result;
}

int CZUTAStreamFile::SeekTime(const CKXTime& time)
{
    KX_Log("+++++++++sendtime time = %04d-%02d-%02d %02d:%02d:%02d", time.GetYear(), time.GetMonth(), time.GetDay(),
           time.GetHour(), time.GetMinute(), time.GetSecond());
    ZUTARequest request(ZUTACommand::Seek);
    request.Fields().U32(time.GetPacked());
    return Send(request);
}

int CZUTAStreamFile::OnRecvSeek(const ZUTAMsgHeader& reply)
{
    ClearState(kStreamHeld);
    return IsStreaming() ? NotifyRefusal(KXEvent::SeekRefused, reply) : OnRecvPlay(reply);
}

int CZUTAStreamFile::SetSpeed(int direction, int speed)
{
    CKXGuard guard(m_mutex);
    m_direction = direction;
    m_speed = speed;
    return kOk;
}

int CZUTAStreamFile::SetDirection(int direction, int speed)
{
    return PostWhileStreaming([this, direction, speed] { SendPlaySpeed(direction, speed); });
}

int CZUTAStreamFile::SendPlaySpeed(int direction, int speed)
{
    ZUTARequest request(ZUTACommand::PlaySpeed);
    request.Fields().Seek(kPlaySpeedOffset).U8(uint8_t(direction)).U8(uint8_t(speed));
    return Send(request);
}

int CZUTAStreamFile::SetBitrate(int value, int)
{
    return PostWhileStreaming([this, value] { SendBitrate(value); });
}

void CZUTAStreamFile::SendBitrate(int value)
{
    ZUTARequest request(ZUTACommand::Bitrate);
    request.Fields().I64(value);
    Send(request);
}

int CZUTAStreamFile::Pause()
{
    return PostWhileStreaming([this] { SendPause(); });
}

int CZUTAStreamFile::Resume()
{
    return PostWhileStreaming([this] { SendResume(); });
}

int CZUTAStreamFile::OnRecvEnd()
{
    Emit(KXEvent::EndOfFile);
    return kOk;
}

int CZUTAStreamFile::OnRecvExtended(const ZUTAMsgHeader& reply, ByteSpan parameters)
{
    EmitExtendedReply(reply);
    return CZUTAStreamBase::OnRecvExtended(reply, parameters);
}
