#include "plugin/com/Registrar.h"
#include "os/Library.h"

#include "os/CodePage.h"
#include "plugin/com/Module.h"

namespace com {
namespace {

using OpenKey = std::unique_ptr<HKEY__, decltype(&RegCloseKey)>;
using KeyAction = LSTATUS (*)(HKEY root, const std::wstring& parentPath, const RegistryKey& key);

std::optional<std::vector<RegistryKey>> LoadScript(int resource, RegistryReplacements& replacements)
{
    HRSRC found = FindResourceW(ModuleInstance(), MAKEINTRESOURCEW(resource), L"REGISTRY");
    if (!found)
        return std::nullopt;
    const std::string_view text(static_cast<const char*>(LockResource(LoadResource(ModuleInstance(), found))),
                                SizeofResource(ModuleInstance(), found));
    replacements[L"MODULE"] = ModulePath();
    return ParseRegistryScript(os::Utf8ToWide(text), replacements);
}

LSTATUS RemoveTree(HKEY root, const std::wstring& path)
{
    const LSTATUS status = RegDeleteTreeW(root, path.c_str());
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

LSTATUS ForEachKey(HKEY root, const std::wstring& parentPath, const std::vector<RegistryKey>& keys, KeyAction action)
{
    for (const RegistryKey& key : keys) {
        if (const LSTATUS status = action(root, parentPath, key))
            return status;
    }
    return ERROR_SUCCESS;
}

LSTATUS Add(HKEY root, const std::wstring& parentPath, const RegistryKey& key)
{
    const std::wstring path = parentPath + key.name;
    if (key.removal == RegistryKey::Removal::Forced) {
        if (const LSTATUS status = RemoveTree(root, path))
            return status;
    }

    HKEY handle = nullptr;
    const REGSAM access = key.values.empty() ? KEY_READ : KEY_WRITE;
    if (const LSTATUS status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, access, nullptr, &handle, nullptr))
        return status;
    const OpenKey opened(handle, &RegCloseKey);
    for (const auto& [name, text] : key.values) {
        const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
        const auto size = DWORD((text.size() + 1) * sizeof(wchar_t));
        if (const LSTATUS status = RegSetValueExW(handle, name.c_str(), 0, REG_SZ, bytes, size))
            return status;
    }
    return ForEachKey(root, path + L'\\', key.children, &Add);
}

LSTATUS Remove(HKEY root, const std::wstring& parentPath, const RegistryKey& key)
{
    const std::wstring path = parentPath + key.name;
    return key.removal == RegistryKey::Removal::Never ? ForEachKey(root, path + L'\\', key.children, &Remove)
                                                      : RemoveTree(root, path);
}

HRESULT RunScript(int resource, RegistryReplacements& replacements, RegistryScope scope, KeyAction action)
{
    const auto keys = LoadScript(resource, replacements);
    if (!keys)
        return SELFREG_E_CLASS;
    const LSTATUS status = scope == RegistryScope::User
                               ? ForEachKey(HKEY_CURRENT_USER, L"Software\\Classes\\", *keys, action)
                               : ForEachKey(HKEY_CLASSES_ROOT, L"", *keys, action);
    return HRESULT_FROM_WIN32(status);
}

// Each function for the machine has a twin for the user, which MinGW's headers lack.
template <class Function, class... Arguments>
HRESULT CallForScope(RegistryScope scope, Function* function, const char* userName, Arguments... arguments)
{
    os::Library automation;
    if (scope == RegistryScope::User && !(automation.Open("oleaut32.dll") && automation.Find(userName, function)))
        return SELFREG_E_TYPELIB;
    return function(arguments...);
}

} // namespace

HRESULT RegisterScript(int resource, RegistryReplacements replacements, RegistryScope scope)
{
    return RunScript(resource, replacements, scope, &Add);
}

HRESULT UnregisterScript(int resource, RegistryReplacements replacements, RegistryScope scope)
{
    return RunScript(resource, replacements, scope, &Remove);
}

HRESULT RegisterModuleTypeLibrary(RegistryScope scope)
{
    KXPtr<ITypeLib> library;
    if (const HRESULT loaded = LoadModuleTypeLibrary(library); FAILED(loaded))
        return loaded;
    std::wstring path = ModulePath();
    return CallForScope(scope, &RegisterTypeLib, "RegisterTypeLibForUser", library.Get(), path.data(), nullptr);
}

HRESULT UnregisterModuleTypeLibrary(RegistryScope scope)
{
    KXPtr<ITypeLib> library;
    TLIBATTR* attributes = nullptr;
    HRESULT result = LoadModuleTypeLibrary(library);
    if (FAILED(result) || FAILED(result = library->GetLibAttr(&attributes)))
        return result;
    result = CallForScope(scope, &UnRegisterTypeLib, "UnRegisterTypeLibForUser", attributes->guid,
                          attributes->wMajorVerNum, attributes->wMinorVerNum, attributes->lcid, attributes->syskind);
    library->ReleaseTLibAttr(attributes);
    return result;
}

} // namespace com
