// What a module offers the registry.
#pragma once

#include "kxbase/KXInterface.h"
#include "kxbase/KXSignal.h"

class CKXXmlNode;

// Any entry may be null.
struct KXModuleOps {
    // Gets the module's element of the configuration, or null. Any result but 0 leaves the module out.
    int (*init)(const CKXXmlNode* configuration) = nullptr;
    int (*uninit)() = nullptr;
    int (*setParam)(int flag, const char* text) = nullptr;
    // Null when the name or the URL is not this module's. Either text may be null.
    KXPtr<IKXInterface> (*createInterface)(const char* name, const char* url) = nullptr;
};

// Fills the table and returns 0, or kBadArgument for none: KXCodec_GetModuleOps and its like.
using KXModuleGetter = int (*)(KXModuleOps* ops);

struct KXModule {
    const char* name;
    KXModuleGetter getter;
};

// The body of a getter.
inline int KX_FillModuleOps(KXModuleOps* ops, const KXModuleOps& entries)
{
    if (!ops)
        return kBadArgument;
    *ops = entries;
    return kOk;
}

// An interface that has events. The sender of each is the object, as an IKXEmitter.
class IKXEmitter : public IKXInterface {
public:
    virtual int Connect(void* user, KXSignalCallback callback) { return m_signal.Connect(user, callback); }
    // Waits for a running callback.
    virtual int Disconnect(void* user, KXSignalCallback callback) { return m_signal.Disconnect(user, callback); }

    virtual const char* GetType() const = 0;
    const char* GetScheme() const override { return GetType(); }

protected:
    int Emit(KXEvent code, void* data = nullptr, intptr_t param = 0) { return m_signal.Emit(this, code, data, param); }

private:
    IKXSignal m_signal;
};
