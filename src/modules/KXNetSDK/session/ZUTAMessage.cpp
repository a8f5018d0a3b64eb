#include "KXNetSDK/session/ZUTAMessage.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXResult.h"

namespace {

// The page knows these codes by number; what most of them mean is the device's business.
constexpr struct {
    int status;
    int error;
} kStatusErrors[] = {
    {1, -29},  {2, -30},    {3, -31},    {4, -32},    {5, -33},    {6, -35},    {7, -36},    {8, -37},  {10, -1},
    {11, -27}, {20, -700},  {21, -40},   {25, -41},   {26, -42},   {27, -43},   {28, -44},   {29, -45}, {30, -46},
    {31, -20}, {101, -120}, {105, -121}, {107, -122}, {108, -123}, {109, -124}, {110, -125},
};

} // namespace

ZUTARequest::ZUTARequest(ZUTACommand command, ByteSpan body) : m_command(command), m_body(body.begin(), body.end())
{
    if (command == ZUTACommand::TalkAudio)
        m_fields.U32(uint32_t(body.size()));
    else
        m_fields.U16(uint16_t(body.size()));
}

std::vector<uint8_t> ZUTARequest::Encode(int64_t time, size_t checkBlockSize) const
{
    const bool isChecked = m_command != ZUTACommand::TalkAudio && m_command != ZUTACommand::UploadData;
    ByteWriter out;
    // Only enciphered requests state their length in the header.
    out.U8(uint8_t(m_command)).I64(time).U16(0).Bytes(m_fieldBytes);
    return out.Bytes(m_body).Zeros(isChecked ? checkBlockSize : 0).Take();
}

std::vector<uint8_t> ZUTARequest::Setup(ZUTASessionKind kind)
{
    std::vector<uint8_t> header(kZUTAHeaderSize);
    ByteWriter(header).U8(uint8_t(ZUTACommand::Setup)).Seek(ZUTAMsgHeader::kLengthOffset).U8(uint8_t(kind));
    return header;
}

int GetLoginError(int status)
{
    KX_Log("GetLoginError error = %d", status);
    return ErrorOfStatus(status);
}

int ErrorOfStatus(int status)
{
    for (const auto& row : kStatusErrors) {
        if (row.status == status)
            return row.error;
    }
    return kNetworkError;
}
