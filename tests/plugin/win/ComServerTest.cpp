// The built DLL, as a container's code sees it before there is a window.
#include "os/CodePage.h"
#include "os/Library.h"
#include "plugin/Interface.h"
#include "plugin/com/Variant.h"
#include "support/Folders.h"

#include <gmock/gmock.h>

#include <exdisp.h>
#include <objsafe.h>
#include <sstream>

namespace {

class ComServer : public testing::Test {
protected:
    void SetUp() override
    {
        OleInitialize(nullptr);
        ASSERT_TRUE(m_library.Open(test::LocalPath(test::BinPath("Talmora.dll"))));
        ASSERT_TRUE(m_library.Find("DllGetClassObject", getClassObject) &&
                    m_library.Find("DllCanUnloadNow", canUnloadNow));
        ASSERT_EQ(Factory()->CreateInstance(nullptr, __uuidof(IMainWindow), com::Out(control)), S_OK);
    }

    void TearDown() override
    {
        control.Reset();
        EXPECT_EQ(canUnloadNow(), S_OK);
        OleUninitialize();
    }

    KXPtr<IClassFactory> Factory() const
    {
        KXPtr<IClassFactory> factory;
        getClassObject(__uuidof(MainWindow), IID_IClassFactory, com::Out(factory));
        return factory;
    }

    // A line for each function of an interface: its slot, name and DISPID.
    std::string Listing(REFIID iid) const
    {
        KXPtr<ITypeInfo> description;
        KXPtr<ITypeLib> library;
        control->GetTypeInfo(0, 0, com::Out(description));
        description->GetContainingTypeLib(com::Out(library), nullptr);
        library->GetTypeInfoOfGuid(iid, com::Out(description));
        if (HREFTYPE table = 0; SUCCEEDED(description->GetRefTypeOfImplType(UINT(-1), &table)))
            description->GetRefTypeInfo(table, com::Out(description));

        std::ostringstream lines;
        FUNCDESC* function = nullptr;
        for (UINT index = 0; SUCCEEDED(description->GetFuncDesc(index, &function)); ++index) {
            com::Variant name(std::wstring{});
            description->GetDocumentation(function->memid, &name.bstrVal, nullptr, nullptr, nullptr);
            if (function->funckind != FUNC_DISPATCH)
                lines << function->oVft / sizeof(void*) << ' ';
            lines << os::WideToUtf8(name.ToText()) << ' ' << function->memid << '\n';
            description->ReleaseFuncDesc(function);
        }
        return lines.str();
    }

    decltype(DllGetClassObject)* getClassObject = nullptr;
    decltype(DllCanUnloadNow)* canUnloadNow = nullptr;
    KXPtr<IMainWindow> control;

private:
    os::Library m_library;
};

// A site whose every service is itself, but for the browser: a table of which only IUnknown and ExecWB are filled.
class BrowserSite final : public com::Implements<IOleClientSite, IServiceProvider> {
public:
    int Zoom() const { return m_browser.zoom; }

    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOTIMPL; }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    STDMETHODIMP QueryService(REFGUID, REFIID iid, void** out) override
    {
        return iid == IID_IWebBrowser2 ? com::Give(out, &m_browser) : QueryInterface(iid, out);
    }

private:
    struct Browser {
        static ULONG WINAPI Release(Browser*) { return 1; }
        static HRESULT WINAPI ExecWB(Browser* self, int command, int, VARIANT* in, VARIANT* out)
        {
            EXPECT_EQ(command, 63);
            if (out)
                *out = com::Variant(self->zoom);
            self->zoom = in ? in->lVal : self->zoom;
            return S_OK;
        }

        Browser()
        {
            slots[2] = reinterpret_cast<void*>(&Release);
            slots[54] = reinterpret_cast<void*>(&ExecWB);
        }

        void** table = slots;
        void* slots[55]{};
        int zoom = 125;
    } m_browser;
};

} // namespace

TEST_F(ComServer, TheTypeLibraryHasThePublishedSlotsAndDispids)
{
    EXPECT_EQ(Listing(__uuidof(IMainWindow)), test::ReadText(test::SourcePath("tests/plugin/win/slots.txt")));
    EXPECT_THAT(
        Listing(__uuidof(_IMainWindowEvents)),
        testing::EndsWith("IGetViewInfo 1\nIDiskFullEvent 2\nIDownloadEvent 3\nIGetNewVer 4\n"
                          "IOnlineUpgradeDownloadRet 5\nIOnlineUpgradeRate 6\nIViewStreamChanged 7\nConnectState 8\n"
                          "IViewStreamType 9\nIRightClick 10\nIExchangeView 11\nI3DInfo 12\nILButtonUp 13\n"
                          "IFaceStorage 14\nIHumanShape 15\nIVehicleShape 16\nICloudStatus 17\n"
                          "IP2PCloudidInvalid 18\nINetworkBad 19\n"));
}

TEST_F(ComServer, EveryControlInterfaceLeadsToOneIdentityAlsoInAnAggregate)
{
    const auto outer = KXMake<BrowserSite>();
    IUnknown* const outerIdentity = static_cast<IOleClientSite*>(outer.Get());
    KXPtr<IUnknown> inner;
    EXPECT_EQ(Factory()->CreateInstance(outerIdentity, IID_IDispatch, com::Out(inner)), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(Factory()->CreateInstance(outerIdentity, IID_IUnknown, com::Out(inner)), S_OK);

    for (const IID& iid : {IID_IDispatch, IID_IOleObject, IID_IOleControl, IID_IOleWindow, IID_IOleInPlaceObject,
                           IID_IOleInPlaceActiveObject, IID_IOleInPlaceObjectWindowless, IID_IViewObject,
                           IID_IViewObjectEx, IID_IQuickActivate, IID_IDataObject, IID_IProvideClassInfo2,
                           IID_ISupportErrorInfo, IID_IConnectionPointContainer, IID_IObjectSafety}) {
        KXPtr<IUnknown> part;
        ASSERT_EQ(control->QueryInterface(iid, com::Out(part)), S_OK);
        EXPECT_EQ(com::Query<IUnknown>(part.Get()), com::Query<IUnknown>(control.Get()));
        ASSERT_EQ(inner->QueryInterface(iid, com::Out(part)), S_OK);
        EXPECT_EQ(com::Query<IUnknown>(part.Get()).Get(), outerIdentity);
    }
    EXPECT_FALSE(com::Query<IStream>(control.Get()));
}

TEST_F(ComServer, IsSafeForScriptsButNotForData)
{
    KXPtr<IObjectSafety> safety;
    control->QueryInterface(IID_IObjectSafety, com::Out(safety));
    DWORD supported = 0;
    DWORD enabled = 1;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(std::pair(supported, enabled), std::pair(DWORD(INTERFACESAFE_FOR_UNTRUSTED_CALLER), DWORD(0)));
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, supported, supported), S_OK);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_DATA, ~0u), E_FAIL);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IStream, supported, supported), E_NOINTERFACE);
}

TEST_F(ComServer, AControlOrALockedFactoryKeepsTheDllLoaded)
{
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    control.Reset();
    Factory()->LockServer(TRUE);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    Factory()->LockServer(FALSE);

    KXPtr<IUnknown> other;
    EXPECT_EQ(getClassObject(IID_IStream, IID_IClassFactory, com::Out(other)), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(ComServer, SinksAreConnectedListedAndReleased)
{
    KXPtr<IEnumConnectionPoints> points;
    KXPtr<IConnectionPoint> point;
    com::Query<IConnectionPointContainer>(control.Get())->EnumConnectionPoints(com::Out(points));
    ASSERT_EQ(points->Next(1, com::Out(point), nullptr), S_OK);

    // Any IDispatch will do for a sink.
    DWORD cookie = 0;
    EXPECT_EQ(point->Advise(Factory().Get(), &cookie), CONNECT_E_CANNOTCONNECT);
    ASSERT_EQ(point->Advise(control.Get(), &cookie), S_OK);
    KXPtr<IEnumConnections> connections;
    point->EnumConnections(com::Out(connections));
    CONNECTDATA found[2]{};
    ULONG count = 0;
    EXPECT_EQ(connections->Next(2, found, &count), S_FALSE);
    EXPECT_EQ(std::pair(count, found[0].dwCookie), std::pair(ULONG(1), cookie));
    found[0].pUnk->Release();
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
}

TEST_F(ComServer, ASizeBecomesTheExtentAndFeaturesAreAnswered)
{
    control->ISetSize(960, 96);
    SIZEL extent{};
    com::Query<IOleObject>(control.Get())->GetExtent(DVASPECT_CONTENT, &extent);
    EXPECT_EQ(std::pair(extent.cx, extent.cy), std::pair(25400L, 2540L));

    for (const auto& [key, known] : {std::pair(L"35", true), {L"abc", true}, {L"36", false}, {L"-1", false}}) {
        com::Variant answer(std::wstring{});
        control->IQueryNewVerInfo(com::Variant(std::wstring(key)).bstrVal, &answer.bstrVal);
        EXPECT_EQ(answer.ToText(), known ? L"1" : L"") << key;
    }
    EXPECT_EQ(control->IGetSelectView(nullptr), E_POINTER);
}

TEST_F(ComServer, TheBrowserGetsItsFirstZoomBack)
{
    const auto site = KXMake<BrowserSite>();
    com::Query<IOleObject>(control.Get())->SetClientSite(site.Get());
    control->ISetIEScale(100);
    control->ISetIEScale(80);
    EXPECT_EQ(site->Zoom(), 80);
    control.Reset();
    EXPECT_EQ(site->Zoom(), 125);
}
