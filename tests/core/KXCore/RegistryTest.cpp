/*
 * Checks how the engine loads modules, in which order it asks and stops them, and what a
 * configuration file can change. The modules are instances of one template, told apart by a
 * letter, and they append their starts and stops to a shared text. A test starts an engine,
 * compares that text, and asks for streams to see whose module answers. Because the text is
 * global, it has to be cleared before each engine whose calls are compared.
 */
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
// The last "path" attribute that a module found in its configuration. It is kept across engines,
// so it can be checked after they have ended.
std::string g_pathAttribute;

// Answers every URL that holds its letter.
template <char Letter, int InitResult = kOk>
struct Module {
    // Names its module through the scheme, which is how MakerOf learns who made it.
    struct Stream : IKXStream {
        const char* GetScheme() const override { return kName; }
    };

    static int Init(const CKXXmlNode* configuration)
    {
        g_calls += {'+', Letter};
        // A module may be started without a configuration, and then there are no attributes to go
        // through.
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

    // Ignores the interface name, so a module answers with a stream even where something else was
    // asked for.
    static KXPtr<IKXInterface> Create(const char*, const char* url)
    {
        return std::string_view(url).find(Letter) != std::string_view::npos ? KXMake<Stream>() : nullptr;
    }

    static int Get(KXModuleOps* ops) { return KX_FillModuleOps(ops, {Init, Uninit, nullptr, Create}); }

    // The letter with a terminator, so it serves as a C string for both the module and the scheme.
    static constexpr char kName[] = {Letter, '\0'};
    static constexpr KXModule kEntry{kName, Get};
};

// Gives an empty text if no module made an object.
std::string MakerOf(const char* url)
{
    const KXPtr<IKXInterface> object = KXCore_CreateInterface("IKXStream", url);
    return object ? object->GetScheme() : "";
}

class Registry : public testing::Test {
protected:
    Registry() { g_calls.clear(); }

    // The module that fails to start stands in the middle, to show that those after it are still
    // loaded.
    const std::vector<KXModule> m_modules = {Module<'A'>::kEntry, Module<'X', kWrongState>::kEntry, Module<'B'>::kEntry,
                                             Module<'C'>::kEntry};
};

TEST_F(Registry, AsksTheLoadedModulesInOrderFromTheFirstStartToTheLastStop)
{
    EXPECT_EQ(MakerOf("A"), "");
    {
        const test::Engine first(m_modules);
        {
            // An engine inside another one neither starts the modules again nor stops them when it
            // ends, which the text after this block confirms.
            const test::Engine second(m_modules);
        }
        EXPECT_EQ(g_calls, "+A+X+B+C");
        // Both B and C would answer this URL, and B was loaded first.
        EXPECT_EQ(MakerOf("CB"), "B");
        EXPECT_EQ(MakerOf("X"), "");
        // Module A does make an object here, but it is a stream and no audio player, so the typed
        // call yields nothing.
        EXPECT_FALSE(KXCore_Create<IKXAudioPlay>("IKXStream", "A"));
    }
    // Stopped in reverse order, and without X, whose start had failed.
    EXPECT_EQ(g_calls, "+A+X+B+C-C-B-A");
    EXPECT_EQ(MakerOf("A"), "");
}

TEST_F(Registry, OnlyAnExactFalseDisablesAModuleAndAnUnreadableFileIsLoggedWithItsReason)
{
    // Only A is disabled: for B the value differs in case, and for C the attribute name does. The
    // root stays open so that each case can end it in its own way.
    const std::string modules = R"(<Config><A Load="false"/><B Load="False"/><C load="false"/>)";
    // The byte order mark of little-endian UTF-16. Each ASCII character then takes two bytes, the
    // second of them zero.
    std::string utf16 = "\xFF\xFE";
    for (const char c : modules + "</Config>")
        utf16 += {c, '\0'};
    std::string deep = modules;
    for (int level = 0; level < 200'000; ++level)
        deep += "<a>";
    // The calls are those up to the running engine, and an empty logged text means that no
    // complaint may appear. A file that breaks off still counts up to the break, so A stays
    // disabled there, and in the third case so does B inside it. Where the value itself is cut
    // off, or the text is given up as a whole, A is loaded.
    const struct {
        std::string text;
        const char* calls;
        const char* logged;
    } cases[] = {
        {modules + "</Config>", "+X+B+C", ""},
        {modules + "<", "+X+B+C", "ends inside an element; what it holds before that counts"},
        {R"(<Config><A Load="false"><B Load="false"/><C>)", "+X+C", "ends inside an element"},
        {R"(<Config><A Load="fal)", "+A+X+B+C", "ends inside an element"},
        {deep, "+A+X+B+C", "nested too deep; every module keeps its defaults"},
        {utf16, "+A+X+B+C", "UTF-16"},
        {std::string("\x7F"
                     "ELF\x01\x01\0\0",
                     8) +
             modules + "</Config>",
         "+A+X+B+C", "bytes that are no text"},
        {"", "+A+X+B+C", "holds no element"},
    };
    const test::TempFolder folder;
    for (const auto& [text, calls, logged] : cases) {
        // The engine of the case before has added its stops to the text.
        g_calls.clear();
        test::WriteText(folder.Path("config.xml"), text);
        testing::internal::CaptureStdout();
        {
            const test::Engine engine(m_modules, test::LocalPath(folder.Path("config.xml")).c_str());
            EXPECT_EQ(g_calls, calls) << logged;
        }
        const std::string log = testing::internal::GetCapturedStdout();
        const size_t line = log.find("Config is not read whole: ");
        // The complaint must be there exactly when the case names a reason, and the next check
        // looks for that reason behind it.
        EXPECT_EQ(line != log.npos, *logged != '\0') << log;
        EXPECT_TRUE(line == log.npos || log.find(logged, line) != log.npos) << log;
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
    // The first engine has ended, so this also shows that its key does not live on: a missing file
    // gives the built-in one.
    const test::Engine engine({}, (path + ".missing").c_str());
    EXPECT_EQ(KX_GetDefaultKey(), "4958607182736495");
}

} // namespace
