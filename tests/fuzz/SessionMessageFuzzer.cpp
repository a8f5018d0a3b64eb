// Links: KXNetSDK
#include "KXNetSDK/session/FileSession.h"
#include "KXNetSDK/session/LiveSession.h"
#include "KXNetSDK/session/SnapshotSession.h"
#include "KXNetSDK/session/TalkSession.h"
#include "KXNetSDK/session/UploadSession.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A session that is handed its bytes, and has no connection.
template <class Session>
class Fed final : public Session {
public:
    using Session::Session;

    void Feed(ByteReader in)
    {
        const size_t chunk = in.U8() + 1;
        std::vector<uint8_t> held;
        while (!in.AtEnd()) {
            const ByteSpan more = in.Bytes(std::min(chunk, in.Remaining()));
            held.insert(held.end(), more.begin(), more.end());
            const int used = this->OnReceived(held);
            if (used < 0)
                return;
            if (size_t(used) > held.size())
                std::abort();
            held.erase(held.begin(), held.begin() + used);
        }
    }
};

} // namespace

// A byte with the size of the TCP chunks, then all that a device sends; to each kind of session.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    [[maybe_unused]] static FILE* const quiet = std::freopen("/dev/null", "w", stdout);
    const ByteReader in(data, size);
    KXMake<Fed<CZUTAStreamLive>>()->Feed(in);
    KXMake<Fed<CZUTAStreamFile>>()->Feed(in);
    KXMake<Fed<CZUTASnapshot>>("C0000")->Feed(in);
    KXMake<Fed<CZUTATalk>>()->Feed(in);
    const auto upload = KXMake<Fed<CZUTAUpgrade>>();
    upload->SetFileName(__FILE__);
    upload->Feed(in);
    return 0;
}
