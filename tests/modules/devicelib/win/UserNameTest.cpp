#include "../Wire.h"

#include "devicelib/DeviceSdk.h"
#include "os/CodePage.h"
#include "os/Thread.h"
#include "support/Peer.h"

namespace GX_LIB {
namespace {

TEST(DeviceLogin, TheUserNameTravelsAsUtf8)
{
    ASSERT_TRUE(SDK_Init(nullptr, nullptr));
    const test::Listener listener;
    const std::string user = os::WideToAnsi(L"Ren\u00E9e\u00E9");
    int error = 0;
    os::Thread login;
    login.Start([&] {
        SDK_LoginEx("127.0.0.1", listener.Port(), user.c_str(), "pw", kLoginTcp, kLoginWithoutProbe, nullptr, &error,
                    nullptr, nullptr);
    });

    test::Connection peer = listener.Accept();
    EXPECT_EQ(peer.ReceiveThrough("pw").substr(kHeaderSize), "Ren\xC3\xA9"
                                                             "e\xC3\xA9&&pw");
    peer.Send(AsText(Wire("0:B0 8:0103")));
    login.Join();
    EXPECT_EQ(error, 4);
    SDK_Cleanup();
}

} // namespace
} // namespace GX_LIB
