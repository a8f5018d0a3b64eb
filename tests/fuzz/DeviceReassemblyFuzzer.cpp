// Links: devicelib
#include "devicelib/protocol/Reassembly.h"

#include <cstdio>
#include <cstdlib>

using namespace GX_LIB;

namespace {

// Leaves the bytes as they are, so the fuzzer's input reaches the reassembler unchanged with a
// cipher set too.
struct NoCipher : ILinkCipher {
    void Encrypt(int, const LinkKeys&, std::span<uint8_t>) const override {}
    void Decrypt(int, const LinkKeys&, std::span<uint8_t>) const override {}
};

} // namespace

// A byte of options, then chunks, each behind a byte with its length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    [[maybe_unused]] static FILE* const quiet = std::freopen("/dev/null", "w", stdout);
    ByteReader in(data, size);
    const uint8_t options = in.U8();
    // Bit 0 is the mode and bit 1 the flag, so an options byte of 3 sets both.
    const LinkSecurity security{options & 1, (options & 2) != 0, {}, std::make_shared<NoCipher>()};
    const PacketHandler check = [&](const DvrPacket& packet) {
        // Copying reads the whole packet, so a view that reaches past its buffer shows under a
        // sanitizer.
        const Bytes copy(packet.All().begin(), packet.All().end());
        if (security.mode == 0 && copy.size() != kHeaderSize + uint64_t(packet.BodyLength()))
            std::abort();
    };

    StreamReassembler stream;
    DatagramReassembler datagrams;
    while (!in.AtEnd()) {
        const size_t length = in.U8();
        const ByteSpan piece = in.Bytes(std::min(length, in.Remaining()));
        // Each chunk gets a buffer of its own size, or a read past its end would quietly land in
        // the next chunk.
        const Bytes chunk(piece.begin(), piece.end());
        stream.Feed(chunk, security, check);
        datagrams.Feed(chunk, check);
    }
    return 0;
}
