#include "KXCore/KXCore.h"

#include "kxbase/KXAsync.h"
#include "kxbase/KXDebug.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXSettings.h"
#include "kxbase/KXText.h"
#include "kxbase/KXTimer.h"
#include "kxbase/KXXml.h"
#include "os/Library.h"
#include "os/Socket.h"

#include <memory>
#include <vector>

namespace {

// One loaded module. Deleting it unloads the module.
class IMRVModules : public CKXObject {
public:
    explicit IMRVModules(const KXModuleOps& ops) : m_ops(ops) {}
    IMRVModules(const IMRVModules&) = delete;

    ~IMRVModules() override
    {
        if (m_ops.uninit)
            m_ops.uninit();
    }

    static int LoadStatic(const CKXXmlNode& configuration, const KXModule& module);

    KXPtr<IKXInterface> Create(const char* name, const char* url) const
    {
        return m_ops.createInterface ? m_ops.createInterface(name, url) : nullptr;
    }

private:
    const KXModuleOps m_ops;
};

// Starts and stops come one at a time. Modules start and join threads meanwhile, and those threads may be creating
// objects, so the list has a lock of its own, which is never held across a module's init or uninit.
os::Mutex g_lifeLock;
int g_useCount = 0;

os::Mutex g_listLock;
// Never destroyed with modules in it: that would join their threads under the loader lock.
std::vector<IMRVModules*> g_modules;

int IMRVModules::LoadStatic(const CKXXmlNode& configuration, const KXModule& module)
{
    if (KX_StrIsEmpty(module.name) || !module.getter)
        return kFailed;
    CKXXmlNode* element = configuration.FindPath(module.name);
    if (element) {
        if (const CKXXmlAttr* load = element->FindLoadAttribute(); load && load->value == "false") {
            KX_Log("Module(%s)------>LoadStatic FAIL. (Disabled)\n", module.name);
            return kNotSupported;
        }
        element->AddPathAttribute(os::ModuleFolder());
    }

    KXModuleOps ops;
    int result = module.getter(&ops);
    if (result == kOk && ops.init)
        result = ops.init(element);
    if (result != kOk) {
        KX_Log("Module(%s)------>LoadStatic FAIL. (ret = %d)\n", module.name, result);
        return result;
    }
    const std::lock_guard lock(g_listLock);
    g_modules.push_back(new IMRVModules(ops));
    KX_Log("Module(%s)------>LoadStatic OK.\n", module.name);
    return kOk;
}

void KXCore_LoadModules(const CKXXmlNode& configuration, std::span<const KXModule> modules)
{
    for (const KXModule& module : modules)
        IMRVModules::LoadStatic(configuration, module);
}

// Modules that it does not name keep their defaults. Of a file cut short, what it holds whole still counts, so that
// a module switched off before the cut stays off.
void ReadConfiguration(CKXXmlNode& configuration, const char* path)
{
    KXXmlProblem problem = KXXmlProblem::kNone;
    if (configuration.LoadFile(path, &problem) == kOk)
        return;
    const bool keepsWhatIsWhole = problem == KXXmlProblem::kCutShort;
    KX_Log("Config is not read whole: %s; %s\n", KX_DescribeXmlProblem(problem),
           keepsWhatIsWhole ? "what it holds before that counts" : "every module keeps its defaults");
    if (!keepsWhatIsWhole)
        configuration.Clear();
}

void ReadDefaultKey(const CKXXmlNode& configuration)
{
    const CKXXmlNode* key = configuration.FindPath("ConfigParam.DefaultKey");
    if (!key)
        key = configuration.FindPath("KXNetSDK.ConfigParam.DefaultKey");
    KX_SetDefaultKey(key ? KX_Trim(key->Text()) : "");
}

std::unique_ptr<IMRVModules> TakeNewestModule()
{
    const std::lock_guard lock(g_listLock);
    if (g_modules.empty())
        return nullptr;
    std::unique_ptr<IMRVModules> module(g_modules.back());
    g_modules.pop_back();
    return module;
}

} // namespace

int KXCore_InitModules(const char* configurationPath, std::span<const KXModule> modules)
{
    const std::lock_guard lock(g_lifeLock);
    if (++g_useCount > 1)
        return kOk;
    os::StartNetwork();

    CKXXmlNode configuration;
    if (configurationPath) {
        KX_Log("-------------->Config Path:%s", configurationPath);
        ReadConfiguration(configuration, configurationPath);
    }
    ReadDefaultKey(configuration);
    KXCore_LoadModules(configuration, modules);
    return kOk;
}

int KXCore_UninitModules()
{
    const std::lock_guard lock(g_lifeLock);
    if (g_useCount == 0 || --g_useCount > 0)
        return kOk;
    while (TakeNewestModule()) {
    }
    os::StopNetwork();
    return kOk;
}

int KXCore_Init(const char* configurationPath, std::span<const KXModule> modules)
{
    KX_TimerInit();
    KX_DebugInit();
    KX_AsyncInit();
    return KXCore_InitModules(configurationPath, modules);
}

int KXCore_Uninit()
{
    KXCore_UninitModules();
    KX_AsyncUninit();
    KX_DebugUninit();
    KX_TimerUninit();
    return kOk;
}

KXPtr<IKXInterface> KXCore_CreateInterface(const char* name, const char* url)
{
    const std::lock_guard lock(g_listLock);
    for (const IMRVModules* module : g_modules) {
        if (KXPtr<IKXInterface> object = module->Create(name, url))
            return object;
    }
    return nullptr;
}
