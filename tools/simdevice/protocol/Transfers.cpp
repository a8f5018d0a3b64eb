/*
 * Plays the device's side of file transfers: each request packet yields the bytes to send back, or
 * nothing where no answer is due. An upgrade must open with a start packet; data blocks then
 * gather in an entry of m_state.uploads until an end packet closes it. An import gathers chunks
 * until the announced length is reached, then replaces the configuration or a certificate in
 * m_state.options, where a later export reads it. Client mistakes are reported through Violation,
 * often without stopping the transfer.
 */
#include "simdevice/protocol/Transfers.h"

#include "simdevice/protocol/Packets.h"

#include <utility>

namespace sim {
namespace {

enum UpgradePhase : uint8_t { kStart = 1, kEnd = 2, kData = 3 }; // header byte 24

constexpr size_t kMaxBlock = 0x8000;

Bytes UpgradeReply(std::string_view text)
{
    Bytes reply = Packet(kUpgradeReply);
    PutText(reply, 9, text);
    return reply;
}

bool Says(const Request& request, std::string_view text)
{
    return ToText(ByteView(request.bytes).subspan(10, 6)) == text;
}

} // namespace

Bytes Transfers::Upgrade(const Request& request)
{
    if (request[24] == kStart && Says(request, "start")) {
        m_upgrading = Upgrading{.announcedSize = Get32(request.bytes, 28)};
        return UpgradeReply("start");
    }
    // Tested before the data and end cases, so that after a refusal everything goes unanswered;
    // only a new start packet clears it.
    if (m_upgrading && m_upgrading->isRefused) {
        if (request[24] == kEnd)
            m_state.Violation(request, "an upgrade ended after its refusal");
        return {};
    }
    if (m_upgrading && request[24] == kData && request.Body().size() <= kMaxBlock)
        return TakeBlock(request);
    if (m_upgrading && request[24] == kEnd && Says(request, "End"))
        return EndUpgrade(request);
    m_state.Violation(request, "malformed upgrade packet, or none was started");
    return UpgradeReply("error");
}

Bytes Transfers::TakeBlock(const Request& block)
{
    const bool calibration = block.Command() == kCalibrate;
    const uint32_t number = Get32(block.bytes, 10);
    // Firmware gets one entry per upgrade, but each calibration block 0 opens another, so one
    // upgrade can carry several tables.
    if (!m_upgrading->upload || (calibration && number == 0)) {
        m_upgrading->upload = m_state.uploads.size();
        m_upgrading->nextBlock = 0;
        m_state.uploads.push_back({.kind = block[8], .value = Get32(block.bytes, 25), .marker = block[29]});
    }
    if (number != m_upgrading->nextBlock)
        m_state.Violation(block, "block " + std::to_string(number) + " is out of order");
    if (m_state.options.firmwareRefusedAtBlock == number && !calibration) {
        m_upgrading->isRefused = true;
        return UpgradeReply("error");
    }
    // Follows the number received rather than counting, so a gap is reported once: 0, 2, 3 is a
    // violation at 2 only.
    m_upgrading->nextBlock = number + 1;

    Bytes& data = m_state.uploads[*m_upgrading->upload].data;
    Append(data, block.Body());
    Bytes reply = UpgradeReply("size");
    // The running total of this upload, not the block's size: two full blocks answer 0x8000 and
    // then 0x10000.
    Put32(reply, 15, data.size());
    return reply;
}

Bytes Transfers::EndUpgrade(const Request& end)
{
    // Cleared first, so that whichever way this ends, further blocks need a new start.
    const Upgrading upgrading = *std::exchange(m_upgrading, std::nullopt);
    size_t size = 0;
    if (upgrading.upload) {
        m_state.uploads[*upgrading.upload].ended = true;
        size = m_state.uploads[*upgrading.upload].data.size();
    }
    if (end.Command() == kUpgrade && size != upgrading.announcedSize) {
        m_state.Violation(end, "the firmware is not of the announced size");
        return UpgradeReply("error");
    }

    Bytes replies = Packet(kUpgradeReply, {{24, kEnd}, {26, 50}});
    if (!m_state.options.firmwareFails)
        Append(replies, Packet(kUpgradeReply, {{24, kEnd}, {26, 100}}));
    Append(replies, UpgradeReply(m_state.options.firmwareFails ? "error" : "right"));
    return replies;
}

// Chunk numbers are one byte and wrap, so only the total length tells the last chunk.
Bytes Transfers::Import(const Request& chunk)
{
    // The low byte is what counts: chunk 257 also arrives as 1, but the counter is then 256, whose
    // low byte is 0, so the data is kept.
    if (chunk[1] == 1 && static_cast<uint8_t>(m_importedChunks) != 0) { // the previous import was given up
        m_import.clear();
        m_importedChunks = 0;
    }
    if (chunk[8] != chunk.Command() || chunk[1] != static_cast<uint8_t>(++m_importedChunks))
        m_state.Violation(chunk, "chunk out of order");
    Append(m_import, chunk.Body());

    const size_t total = Get32(chunk.bytes, 12);
    if (m_import.size() < total)
        return {};
    if (m_import.size() > total || chunk[1] != chunk[2])
        m_state.Violation(chunk, "the chunks do not add up to the announced file");

    const bool extended = chunk.Command() == kImportExtended;
    Bytes& file = extended ? m_state.options.certificates[chunk[9]] : m_state.options.configuration;
    file = std::exchange(m_import, {});
    m_importedChunks = 0;
    const uint8_t reply = extended ? uint8_t{kImportExtended} : uint8_t{kImportReply};
    return Packet(reply, {{8, reply}});
}

Bytes Transfers::Export(const Request& request) const
{
    if (request.Command() == kExport)
        return Packet(kExportReply, {{8, kExportReply}}, m_state.options.configuration);
    const auto& certificates = m_state.options.certificates;
    // A slot without a certificate still gets an answer, with an empty body.
    const auto found = certificates.find(request[9]);
    return Packet(kExportExtended, {{8, kExportExtended}}, found == certificates.end() ? Bytes() : found->second);
}

} // namespace sim
