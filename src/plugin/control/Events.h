#pragma once

#include "plugin/Interface.h"
#include "plugin/com/ConnectionPoint.h"

// Fires the events of _IMainWindowEvents, on the window's thread. The page runs inside each call, and may do anything
// to the control, even destroy its panel or its window.
class CProxy_IMainWindowEvents final : public com::ConnectionPoint {
public:
    using Text = std::wstring_view;

    // The texts of IFaceStorage, and those of IHumanShape and IVehicleShape, in the order of the events' parameters.
    struct Face {
        std::wstring bigPicture, smallPicture, shoulderPicture, rect, feature, deviceNumber, deviceInfo, time,
            smallPicturePath, shoulderPicturePath, bigPicturePath;
    };
    struct Shape {
        std::wstring bigPicture, smallPicture, rect, deviceNumber, deviceInfo, time, smallPicturePath, bigPicturePath,
            extra;
    };

    explicit CProxy_IMainWindowEvents(IConnectionPointContainer& container)
        : ConnectionPoint(container, __uuidof(_IMainWindowEvents))
    {
    }

    HRESULT Fire_IGetViewInfo(Text view) { return Fire(kGetViewInfo, {view}); }
    HRESULT Fire_IDiskFullEvent(Text space) { return Fire(kDiskFull, {space}); }
    HRESULT Fire_IDownloadEvent(int total, int done) { return Fire(kDownload, {total, done}); }
    HRESULT Fire_IGetNewVer(Text local, Text network) { return Fire(kGetNewVer, {local, network}); }
    HRESULT Fire_IOnlineUpgradeDownloadRet(int result) { return Fire(kOnlineUpgradeDownloadRet, {result}); }
    HRESULT Fire_IOnlineUpgradeRate(int rate) { return Fire(kOnlineUpgradeRate, {rate}); }
    HRESULT Fire_ConnectState(int state) { return Fire(kConnectState, {state}); }
    HRESULT Fire_IViewStreamType(Text text) { return Fire(kViewStreamType, {text}); }
    HRESULT Fire_IRightClick() { return Fire(kRightClick, {}); }
    HRESULT Fire_IExchangeView(Text views) { return Fire(kExchangeView, {views}); }
    HRESULT Fire_I3DInfo(Text text) { return Fire(k3DInfo, {text}); }
    HRESULT Fire_ILButtonUp() { return Fire(kLButtonUp, {}); }
    HRESULT Fire_IHumanShape(const Shape& shape) { return FireShape(kHumanShape, shape); }
    HRESULT Fire_IVehicleShape(const Shape& shape) { return FireShape(kVehicleShape, shape); }
    HRESULT Fire_ICloudStatus(Text result) { return Fire(kCloudStatus, {result}); }
    HRESULT Fire_IP2PCloudidInvalid(Text cloudId) { return Fire(kP2PCloudidInvalid, {cloudId}); }
    HRESULT Fire_INetworkBad(int view) { return Fire(kNetworkBad, {view}); }

    HRESULT Fire_IFaceStorage(const Face& face)
    {
        return Fire(kFaceStorage, {face.bigPicture, face.smallPicture, face.shoulderPicture, face.rect, face.feature,
                                   face.deviceNumber, face.deviceInfo, face.time, face.smallPicturePath,
                                   face.shoulderPicturePath, face.bigPicturePath});
    }

private:
    // As in KXPlugin.idl.
    enum Event : DISPID {
        kGetViewInfo = 1,
        kDiskFull,
        kDownload,
        kGetNewVer,
        kOnlineUpgradeDownloadRet,
        kOnlineUpgradeRate,
        kViewStreamChanged, // never fired
        kConnectState,
        kViewStreamType,
        kRightClick,
        kExchangeView,
        k3DInfo,
        kLButtonUp,
        kFaceStorage,
        kHumanShape,
        kVehicleShape,
        kCloudStatus,
        kP2PCloudidInvalid,
        kNetworkBad,
    };

    HRESULT FireShape(Event event, const Shape& shape)
    {
        return Fire(event, {shape.bigPicture, shape.smallPicture, shape.rect, shape.deviceNumber, shape.deviceInfo,
                            shape.time, shape.smallPicturePath, shape.bigPicturePath, shape.extra});
    }
};
