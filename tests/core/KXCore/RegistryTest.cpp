#include "KXMedia/KXAudio.h"
#include "kxbase/KXSettings.h"
#include "kxbase/KXStream.h"
#include "kxbase/KXXml.h"
#include "os/Library.h"
#include "support/Engine.h"
#include "support/Folders.h"

#include <gtest/gtest.h>

namespace {

// "+A" for each init and "-A" for each uninit.
std::string g_calls;
std::string g_pathAttribute;

// Answers every URL that holds its letter.
template <char Letter, int InitResult = kOk>
struct Module {
    struct Stream : IKXStream {
        const char* GetScheme() const override { return kName; }
    };

    static int Init(const CKXXmlNode* configuration)
    {
        g_calls += {'+', Letter};
        for (const CKXXmlAttr& attribute : configuration ? configuration->Attributes() : std::vector<CKXXmlAttr>()) {
            if (attribute.name == "path")
                g_pathAttribute = attribute.value;
        }
        return InitResult;
    }

    static int Uninit()
    {
        g_calls += {'-', Letter};
        return kOk;
    }

    static KXPtr<IKXInterface> Create(const char*, const char* url)
    {
        return std::string_view(url).find(Letter) != std::string_view::npos ? KXMake<Stream>() : nullptr;
    }

    static int Get(KXModuleOps* ops) { return KX_FillModuleOps(ops, {Init, Uninit, nullptr, Create}); }

    static constexpr char kName[] = {Letter, '\0'};
    static constexpr KXModule kEntry{kName, Get};
};

std::string MakerOf(const char* url)
{
    const KXPtr<IKXInterface> object = KXCore_CreateInterface("IKXStream", url);
    return object ? object->GetScheme() : "";
}

class Registry : public testing::Test {
protected:
    Registry() { g_calls.clear(); }

    const std::vector<KXModule> m_modules = {Module<'A'>::kEntry, Module<'X', kWrongState>::kEntry, Module<'B'>::kEntry,
                                             Module<'C'>::kEntry};
};

TEST_F(Registry, AsksTheLoadedModulesInOrderFromTheFirstStartToTheLastStop)
{
    EXPECT_EQ(MakerOf("A"), "");
    {
        const test::Engine first(m_modules);
        {
            const test::Engine second(m_modules);
        }
        EXPECT_EQ(g_calls, "+A+X+B+C");
        EXPECT_EQ(MakerOf("CB"), "B");
        EXPECT_EQ(MakerOf("X"), "");
        EXPECT_FALSE(KXCore_Create<IKXAudioPlay>("IKXStream", "A"));
    }
    EXPECT_EQ(g_calls, "+A+X+B+C-C-B-A");
    EXPECT_EQ(MakerOf("A"), "");
}

TEST_F(Registry, OnlyAnExactFalseInAWholeFileDisablesAModule)
{
    const std::string modules = R"(<Config><A Load="false"/><B Load="False"/><C load="false"/>)";
    const std::pair<std::string, const char*> cases[] = {{modules + "</Config>", "+X+B+C"},
                                                         {modules + "<", "+A+X+B+C"}};
    const test::TempFolder folder;
    for (const auto& [text, calls] : cases) {
        g_calls.clear();
        test::WriteText(folder.Path("config.xml"), text);
        const test::Engine engine(m_modules, test::LocalPath(folder.Path("config.xml")).c_str());
        EXPECT_EQ(g_calls, calls);
    }
    EXPECT_EQ(g_pathAttribute, os::ModuleFolder());
}

TEST_F(Registry, TakesTheDefaultKeyFromTheConfiguration)
{
    const test::TempFolder folder;
    const std::string path = test::LocalPath(folder.Path("config.xml"));
    test::WriteText(folder.Path("config.xml"),
                    "<Config><ConfigParam><DefaultKey>ours</DefaultKey></ConfigParam></Config>");
    {
        const test::Engine engine({}, path.c_str());
        EXPECT_EQ(KX_GetDefaultKey(), "ours");
    }
    const test::Engine engine({}, (path + ".missing").c_str());
    EXPECT_EQ(KX_GetDefaultKey(), "4958607182736495");
}

} // namespace
