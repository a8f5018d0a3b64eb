// What the cells, the panel and the control tell each other.
//
// A cell has two numbers. Its index is its fixed place in the panel's array. Its view number is the one the page uses:
// it names a place in the layout, and two cells swap theirs when they are exchanged.
#pragma once

// Posted by a cell to the panel; lParam is the cell's index unless said otherwise.
enum PanelMessage : unsigned {
    kMsgSelectView = 0x52C, // wParam: PanelButton
    kMsgDoubleClick = 0x52D,
    kMsgHover = 0x52E,       // wParam: whether the cell is rendering
    kMsgDragStarted = 0x52F, // lParam: 1
    kMsgStreamSlow = 0x53A,  // wParam: the view number
};

// Sent by a tile of the snapshot strip to the strip. Its picture sends the tile kMsgTileClick and kMsgDoubleClick.
// A double click carries the addresses of CapturePictures and CaptureDetails, which last for the call.
enum TileMessage : unsigned {
    kMsgTileFace = 0x531,
    kMsgTileClick = 0x534,
    kMsgTileHumanShape = 0x535,
    kMsgTileVehicleShape = 0x536,
};

// Sent by the strip to the window of the control that holds it, with the tile's wParam and lParam.
enum StripHostMessage : unsigned {
    kMsgHostFace = 0x1795,
    kMsgHostHumanShape = 0x1796,
    kMsgHostVehicleShape = 0x1797,
};

// Sent by the panel to a cell.
enum ViewMessage : unsigned {
    kMsgViewFullScreen = 0x533, // wParam: kEnterFullScreen or kLeaveFullScreen
};
inline constexpr unsigned kEnterFullScreen = 1;
inline constexpr unsigned kLeaveFullScreen = 2;

// Posted by the panel to the control's window, which is the parent of the panel's parent.
enum PanelHostMessage : unsigned {
    kMsgHostMaximize = 0x178E, // wParam: kViewMaximized or kViewRestored; lParam: the view number
    kMsgHostRightButtonUp = 0x1791,
    kMsgHostLeftButtonUp = 0x1794,
    kMsgHostStreamSlow = 0x179A, // wParam: the view number
};
inline constexpr unsigned kViewMaximized = 1;
inline constexpr unsigned kViewRestored = 2;

enum PanelButton : int { kLeftButton = 0, kRightButton = 1 };

// The arguments point to ints unless said otherwise; those that are not named are null.
enum class PanelEvent : int {
    Selected = 0,   // a: view number; b: PanelButton
    Exchanged = 1,  // a: source number; b: target number
    Rect3D = 3,     // a: KXRect drawn; b: 1 leftwards, 0 rightwards, -1 not moved; c: KXRect of the picture area
    MouseAtTop = 4, // a: 1
    Maximized = 5,  // a: view number; b: 1 maximised, 0 restored
    ButtonUp = 6,   // a: view number, which the callback may change
    StreamSlow = 7, // a: view number
};

// Called on the panel's thread.
using PanelCallback = void (*)(void* user, PanelEvent event, void* a, void* b, void* c);
