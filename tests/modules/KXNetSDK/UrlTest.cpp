#include "KXNetSDK/device/LoginErrors.h"
#include "KXNetSDK/manager/DeviceUrl.h"
#include "KXNetSDK/stream/StreamUrl.h"

#include <gtest/gtest.h>

namespace {

const std::string kDescriptor = "3_2024-8-29-10-0-0_2024-8-29-10-5-0_1_2_4000000000_4_0_33_2048";

TEST(ZutaUrl, KeyHoldsWhatTellsDevicesApart)
{
    const std::pair<const char*, const char*> cases[] = {
        {"zuta://u:p@@q@host/mode=real&idc=1&ids=1", "zuta://u:p@@q@host:34567"},
        {"zuta://u@[::1]:80/", "zuta://u@[::1]:80"},
        {"zuta://host:1", "zuta://host:1"},
        {"nimb://host:9/authen=u&p/cloudid=abc/mode=real&idc=1&ids=1", "nimb://host:9/authen=u&p/cloudid=abc"},
        {"MRVS://host:9/cloudid=abc", "MRVS://host:9/cloudid=abc"},
        {"nimb://host:9/cloudid=a//b/mode=real", "nimb://host:9/cloudid=a//b"},
        {"nimb://host:9/mode=real", "none"},
        {"rtsp://host/", "none"},
    };
    for (const auto& [url, key] : cases)
        EXPECT_EQ(DeviceKeyOf(CKXUrl(url)).value_or("none"), key) << url;
}

TEST(ZutaUrl, ACloudPathNamesTheDeviceAndItsCredentials)
{
    const std::pair<const char*, const char*> cases[] = {
        {"nimb://server:key@h:9/authen=u&p&@/x/cloudid=a//b/mode=real", "a/b u p&@/x"},
        {"nimb://h:9/authen=u/cloudid=a&b", "a&b u "},
        {"mrvs://h:9/cloudid=a/authen=u&p", "a  "},
    };
    for (const auto& [url, expected] : cases) {
        const CloudAddress address = CloudAddressOf(CKXUrl(url)).value();
        EXPECT_EQ(address.cloudId + ' ' + address.user + ' ' + address.password, expected);
    }
}

TEST(ZutaUrl, AccessProtocolChoosesTheLogin)
{
    EXPECT_EQ(AccessProtocolOf(CKXUrl("zuta://h/")), 1u);
    EXPECT_EQ(AccessProtocolOf(CKXUrl("mrvs://h/cloudid=a")), 2u);
    EXPECT_EQ(AccessProtocolOf(CKXUrl("mrvs://h/cloudid=a/ap=3")), 3u);
    EXPECT_EQ(AccessProtocolOf(CKXUrl("zuta://h/ap=x")), std::nullopt);

    EXPECT_EQ(GetProtocol(CKXUrl("zuta://h/"), 1), 1);
    EXPECT_EQ(GetProtocol(CKXUrl("zuta://h/"), 3), 2);
    EXPECT_EQ(GetProtocol(CKXUrl("zuta://h/ap=1"), 3), 1);
    EXPECT_EQ(GetProtocol(CKXUrl("zuta://h/ap=3"), 3), 2);
    EXPECT_EQ(GetProtocol(CKXUrl("zuta://h/ap=4"), 1), 1);
}

TEST(ZutaUrl, LoginErrorsBecomeResults)
{
    const int results[] = {-28, -29, -30, -2, -31, -32, -33, -27, -28, -34, -35, -36, -45, -46, -28};
    for (int error = 0; error < int(std::size(results)); ++error)
        EXPECT_EQ(MapLoginError(error), results[error]) << error;
}

TEST(ZutaUrl, LivePathNamesChannelAndStream)
{
    const auto parsed = [](const char* numbers) {
        const auto address = ParseLiveAddress(std::string("/mode=real&") + numbers);
        return address ? int(address->idc) * 10 + address->stream : -1;
    };
    EXPECT_EQ(parsed("idc=128&ids=4/ap=1"), 1283);
    EXPECT_EQ(parsed("idc=1&ids=0"), 10);
    for (const char* refused : {"idc=129&ids=1", "idc=1&ids=5", "idc=1", "ids=1&idc=1", "idc=-1&ids=1", "idc=1&ids="})
        EXPECT_EQ(parsed(refused), -1) << refused;
}

TEST(ZutaUrl, FilePathCarriesTwentyNumbers)
{
    for (const std::string lead : {"type=rec&filename=", "type=pic&idx=7&filename=", ""}) {
        const auto address = ParseFileAddress("/mode=file&" + lead + kDescriptor + "/timeout=5");
        ASSERT_TRUE(address && address->descriptor) << lead;
        EXPECT_EQ(address->descriptor->Format(), kDescriptor);
        EXPECT_EQ(address->descriptor->end, CKXTime::FromFields(2024, 8, 29, 10, 5, 0));
        EXPECT_EQ(address->descriptor->occurrence, 33u);
        EXPECT_EQ(address->pictureIndex, lead.starts_with("type=pic") ? 7u : 0u);
    }
    EXPECT_FALSE(ParseFileAddress("/mode=file&type=rec&starttime=1").value().descriptor);
    EXPECT_FALSE(ParseFileAddress("/mode=file&type=rec&filename=" + kDescriptor.substr(0, kDescriptor.rfind('_'))));
    EXPECT_FALSE(ParseFileAddress("/mode=file&type=pic&idx=7&" + kDescriptor));
    EXPECT_FALSE(ParseFileAddress("/mode=real&idc=1&ids=1"));
}

} // namespace
