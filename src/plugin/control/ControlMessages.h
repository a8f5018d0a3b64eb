// How other threads and windows reach the control. The panel's own messages are in KXPanel/PanelEvents.h.
#pragma once

enum ControlMessage : unsigned {
    kMsgViewSelected = 0x1788, // lParam: the view
    kMsgDiskFull = 0x1789,
    kMsgDownloadProgress = 0x178A,  // wParam: the total size; lParam: the size fetched
    kMsgNewVersion = 0x178B,        // wParam, lParam: wide texts, the local and the network version
    kMsgUpgradeDownloaded = 0x178C, // wParam: the result
    kMsgUpgradeRate = 0x178D,       // wParam: the rate
    kMsgViewsChanged = 0x178F,      // the split or the page
    kMsgConnectState = 0x1790,      // lParam: the device's event code
    kMsgViewsExchanged = 0x1792,    // wParam, lParam: the two views
    kMsg3DInfo = 0x1793,            // wParam: a Report3D, which the handler deletes; lParam: the direction
    kMsgCloudStatus = 0x1798,       // wParam: a CKXString, or null
    kMsgCloudIdInvalid = 0x1799,    // wParam: a CKXString, or null
    kMsgAlarmPass = 0x179B,
    kMsgLogoFetched = 0x179C, // the logo's worker has stored it
};
