#include "kxhost/Probes.h"

#include <winternl.h>

#include <map>
#include <tlhelp32.h>

namespace {

// Wine does not count handles, so the values that they can have are tried one by one.
template <class Test>
int CountHandlesThat(Test&& test)
{
    constexpr uintptr_t kHandleStep = 4;
    constexpr uintptr_t kHandlesTried = 2048;
    int count = 0;
    for (uintptr_t value = kHandleStep; value <= kHandlesTried * kHandleStep; value += kHandleStep)
        count += test(value) ? 1 : 0;
    return count;
}

// Of a dual interface, the description that has the HRESULTs and the result parameters.
KXPtr<ITypeInfo> TableDescriptionOf(IDispatch& object)
{
    constexpr UINT kOtherHalf = UINT(-1);
    KXPtr<ITypeInfo> dispatchHalf;
    KXPtr<ITypeInfo> tableHalf;
    HREFTYPE reference = 0;
    Check(object.GetTypeInfo(0, LOCALE_USER_DEFAULT, com::Out(dispatchHalf)), "GetTypeInfo");
    Check(dispatchHalf->GetRefTypeOfImplType(kOtherHalf, &reference), "GetRefTypeOfImplType");
    Check(dispatchHalf->GetRefTypeInfo(reference, com::Out(tableHalf)), "GetRefTypeInfo");
    return tableHalf;
}

HRESULT CallFunction(IDispatch& object, const FUNCDESC& function, Arguments arguments)
{
    com::Variant answer;
    std::vector<VARTYPE> types;
    std::vector<VARIANT*> values;
    arguments.resize(size_t(function.cParams));
    for (size_t index = 0; index < arguments.size(); ++index) {
        const TYPEDESC& type = function.lprgelemdescParam[index].tdesc;
        com::Variant& argument = arguments[index];
        if (type.vt == VT_PTR) {
            answer.vt = type.lptdesc->vt;
            argument = {};
            argument.vt = VARTYPE(answer.vt | VT_BYREF);
            argument.byref = &answer.llVal;
        } else {
            argument = argument.As(type.vt);
            argument.vt = type.vt; // so null becomes an absent text
        }
        types.push_back(argument.vt);
        values.push_back(&argument);
    }
    com::Variant result;
    Check(DispCallFunc(&object, ULONG_PTR(function.oVft), CC_STDCALL, VT_ERROR, UINT(types.size()), types.data(),
                       values.data(), &result),
          "DispCallFunc");
    return result.scode;
}

std::wstring Describe(ITypeInfo& description, const FUNCDESC& function)
{
    com::Variant name;
    name.vt = VT_BSTR;
    Check(description.GetDocumentation(function.memid, &name.bstrVal, nullptr, nullptr, nullptr), "GetDocumentation");
    std::wstring text = name.ToText() + L':';
    for (int index = 0; index < function.cParams; ++index) {
        if (const VARTYPE type = function.lprgelemdescParam[index].tdesc.vt; type != VT_PTR)
            text.append(index > 0 ? L"," : L"").append(std::to_wstring(type));
    }
    return text;
}

template <class Visit>
void ForEachRegion(Visit&& visit)
{
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    MEMORY_BASIC_INFORMATION region{};
    for (auto* at = static_cast<const char*>(system.lpMinimumApplicationAddress);
         at < system.lpMaximumApplicationAddress && VirtualQuery(at, &region, sizeof(region)); at += region.RegionSize)
        visit(region);
}

// What VirtualAlloc reserves reads with no protection at all. Wine reports what it did not allocate for Windows code
// (the memory of its host side, and the gaps that it has not claimed) as reserved and inaccessible.
bool IsForeign(const MEMORY_BASIC_INFORMATION& region)
{
    return region.State == MEM_RESERVE && region.Protect == PAGE_NOACCESS;
}

// The name of the object's type, such as "Event" or "Thread"; "?" where the system tells none.
std::wstring KindOf(HANDLE handle)
{
    constexpr size_t kLongestType = 256;
    union {
        PUBLIC_OBJECT_TYPE_INFORMATION type;
        char bytes[sizeof(PUBLIC_OBJECT_TYPE_INFORMATION) + kLongestType * sizeof(wchar_t)];
    } answer{};
    ULONG size = 0;
    if (NtQueryObject(handle, ObjectTypeInformation, &answer, sizeof(answer), &size) < 0 ||
        answer.type.TypeName.Length == 0)
        return L"?";
    return {answer.type.TypeName.Buffer, answer.type.TypeName.Length / sizeof(wchar_t)};
}

} // namespace

int CountThreads()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 thread{.dwSize = sizeof(thread)};
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &thread); more; more = Thread32Next(snapshot, &thread))
        count += thread.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snapshot);
    return count;
}

int AddressSpaceMegabytes()
{
    constexpr uint64_t kMegabyte = 1 << 20;
    uint64_t used = 0;
    ForEachRegion([&](const MEMORY_BASIC_INFORMATION& region) {
        used += region.State == MEM_FREE || IsForeign(region) ? 0 : region.RegionSize;
    });
    return int(used / kMegabyte);
}

std::wstring ForeignRegions()
{
    std::wstring text;
    ForEachRegion([&](const MEMORY_BASIC_INFORMATION& region) {
        if (IsForeign(region))
            text.append(text.empty() ? L"" : L" ")
                .append(std::to_wstring(reinterpret_cast<uintptr_t>(region.BaseAddress)))
                .append(L":")
                .append(std::to_wstring(region.RegionSize));
    });
    return text;
}

int CountHandles()
{
    return CountHandlesThat([](uintptr_t value) {
        DWORD flags = 0;
        return GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags);
    });
}

std::wstring HandleKinds()
{
    std::map<std::wstring, int> kinds;
    CountHandlesThat([&](uintptr_t value) {
        const auto handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (GetHandleInformation(handle, &flags))
            ++kinds[KindOf(handle)];
        return false;
    });
    std::wstring text;
    for (const auto& [kind, count] : kinds)
        text.append(text.empty() ? L"" : L" ").append(kind).append(L":").append(std::to_wstring(count));
    return text;
}

int CountSockets()
{
    WSADATA ignored;
    WSAStartup(MAKEWORD(2, 2), &ignored);
    const int count = CountHandlesThat([](uintptr_t value) {
        int type = 0;
        int size = sizeof(type);
        return getsockopt(SOCKET(value), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) == 0;
    });
    WSACleanup();
    return count;
}

HRESULT CallDirectly(IDispatch& object, std::wstring method, Arguments arguments)
{
    const auto description = TableDescriptionOf(object);
    wchar_t* name = method.data();
    MEMBERID id = 0;
    UINT index = 0;
    FUNCDESC* function = nullptr;
    Check(description->GetIDsOfNames(&name, 1, &id), "finding the method");
    Check(com::Query<ITypeInfo2>(description.Get())->GetFuncIndexOfMemId(id, INVOKE_FUNC, &index),
          "GetFuncIndexOfMemId");
    Check(description->GetFuncDesc(index, &function), "GetFuncDesc");
    const auto release = [&](FUNCDESC* held) { description->ReleaseFuncDesc(held); };
    return CallFunction(object, *std::unique_ptr<FUNCDESC, decltype(release)>(function, release), std::move(arguments));
}

std::wstring ListMethods(IDispatch& object)
{
    const auto description = TableDescriptionOf(object);
    std::wstring methods;
    FUNCDESC* function = nullptr;
    for (UINT index = 0; description->GetFuncDesc(index, &function) == S_OK; ++index) {
        if (function->invkind == INVOKE_FUNC)
            methods.append(methods.empty() ? L"" : L" ").append(Describe(*description.Get(), *function));
        description->ReleaseFuncDesc(function);
    }
    return methods;
}
