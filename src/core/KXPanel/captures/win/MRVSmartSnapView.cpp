/*
 * Draws a tile whose caption depends on the kind of its record: a face, a licence plate or another
 * target. SetInfo stores the record under m_infoLock and passes its picture to the child window,
 * and the window's handlers work on a pointer copied by Info(). The child's click messages arrive
 * in WindowProc: a single click goes straight up to the strip, and a double click goes up with the
 * pictures and details of the capture. Over a plate's top line, a balloon tip shows its text.
 */
#include "KXPanel/captures/win/MRVSmartSnapView.h"

#include "KXPanel/PanelEvents.h"
#include "KXPanel/captures/CaptureTexts.h"
#include "KXPanel/captures/win/Canvas.h"
#include "os/CodePage.h"

namespace {

constexpr COLORREF kPlateFrameColour = RGB(30, 144, 255);
constexpr int kPlateMargin = 4;
// The plate's number gets this much more than half the width.
constexpr int kPlateExtraWidth = 30;
constexpr DWORD kHoverMs = 50;

KXPtr<CPacket> ShownPicture(const ISmartInfo& info)
{
    // The casts are unchecked, so `kind` must agree with the record's real type. Any kind but a
    // face or a plate is taken as an ISmartTargetInfo.
    switch (info.kind) {
    case SmartKind::Face: return static_cast<const IMRVSmartFace&>(info).shown.packet;
    case SmartKind::LicensePlate: return static_cast<const ILicencePlateInfo&>(info).picture;
    default: return static_cast<const ISmartTargetInfo&>(info).picture;
    }
}

KXRect BottomLine(const KXRect& tile)
{
    return {0, tile.bottom - kCaptionLine, tile.right, tile.bottom};
}

// Used both for drawing the line and for the hover test, so the two cover the same area.
KXRect PlateTopLine(const KXRect& tile)
{
    return {kPlateMargin, 0, tile.right - kPlateMargin, kCaptionLine};
}

void PaintFace(const Canvas& canvas, const FaceCaption& caption, bool twoLines)
{
    // Time and label share this line, from the left and from the right; the device goes one line
    // higher.
    const KXRect line = BottomLine(canvas.Area());
    canvas.Write(caption.time, line, Canvas::kOneLine);
    canvas.Write(caption.label, line, Canvas::kOneLine | DT_RIGHT);
    if (twoLines)
        canvas.Write(caption.device, line.Moved(0, -kCaptionLine), Canvas::kOneLine);
}

void PaintPlate(const Canvas& canvas, const PlateCaption& caption)
{
    const KXRect& tile = canvas.Area();
    // In a tile 200 wide the split is at 200 / 2 + 30 = 130: the number gets 4 to 130, the time
    // 130 to 196.
    const int split = tile.right / 2 + kPlateExtraWidth;
    // Two caption lines high, for the large font; the right part holds two separate lines in the
    // same height.
    const KXRect number{kPlateMargin, tile.bottom - 2 * kCaptionLine, split, tile.bottom};
    const KXRect time{split, tile.bottom - kCaptionLine, tile.right - kPlateMargin, tile.bottom};

    canvas.Frame(kPlateFrameColour);
    canvas.Write(caption.top, PlateTopLine(tile), Canvas::kOneLine);
    canvas.Write(caption.plate, number, Canvas::kOneLine, Canvas::Font::Large);
    canvas.Write(caption.upperRight, time.Moved(0, -kCaptionLine), Canvas::kOneLine);
    canvas.Write(caption.time, time, Canvas::kOneLine);
}

} // namespace

bool IMRVSmartSnapView::Create(int x, int y, int width, int height, HWND parent)
{
    if (!CreateWindowOf({.className = L"SmartSnapView"}, {x, y, x + width, y + height}, parent))
        return false;
    m_picture.Create(0, 0, width, height, Window());
    Show(true);
    return true;
}

int IMRVSmartSnapView::MoveWindow(int x, int y, int width, int height, bool repaint)
{
    CKXWindow::MoveWindow(x, y, width, height, repaint);
    // The place depends on the style, so a change of style moves the picture only at the next
    // call.
    return m_picture.MoveWindowRect(PlaceTilePicture(m_style, {width, height}), repaint);
}

void IMRVSmartSnapView::SetColor(COLORREF background)
{
    SetBackground(background);
    m_picture.SetBackground(background);
}

void IMRVSmartSnapView::SetInfo(std::shared_ptr<const ISmartInfo> info)
{
    // A null record changes nothing; the tile keeps the one it has.
    if (!info)
        return;
    // Kept until the picture has its frame: otherwise two threads could leave one record's picture
    // with another's caption.
    const CKXGuard guard(m_infoLock);
    m_info = std::move(info);
    m_picture.SetFrame(ShownPicture(*m_info));
    Invalidate();
}

std::shared_ptr<const ISmartInfo> IMRVSmartSnapView::Info() const
{
    const CKXGuard guard(m_infoLock);
    return m_info;
}

LRESULT IMRVSmartSnapView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); break;
    case WM_MOUSEMOVE: TrackMouse(); break;
    case WM_MOUSEHOVER: OnHover(MousePoint(lParam)); break;
    case WM_MOUSELEAVE: m_tip.Hide(); break;
    case kMsgTileClick: SendMessageW(Parent(), kMsgTileClick, 0, 0); break;
    case kMsgDoubleClick: OnDoubleClick(); break;
    default: return CKXWindow::WindowProc(message, wParam, lParam);
    }
    return 0;
}

void IMRVSmartSnapView::OnPaint()
{
    const Canvas canvas(Window(), Background());
    // The copy stays valid while it is drawn, even if SetInfo puts another record in.
    const auto info = Info();
    if (!info)
        return;

    if (info->kind == SmartKind::Face) {
        PaintFace(canvas, CaptionOf(static_cast<const IMRVSmartFace&>(*info), m_style.Labels()),
                  m_style.HasTwoCaptionLines());
    } else if (info->kind == SmartKind::LicensePlate) {
        PaintPlate(canvas, CaptionOf(static_cast<const ILicencePlateInfo&>(*info), m_style.Labels()));
    } else {
        // The remaining kinds show only the clock: centred for a human shape, at the left for the
        // rest.
        const UINT alignment = info->kind == SmartKind::HumanShape ? DT_CENTER : DT_LEFT;
        canvas.Write(os::AnsiToWide(CaptureClock(*info)), BottomLine(canvas.Area()), Canvas::kOneLine | alignment);
    }
}

// Each notice of a hover has to be asked for anew.
void IMRVSmartSnapView::TrackMouse()
{
    TRACKMOUSEEVENT request{sizeof(request), TME_HOVER | TME_LEAVE, Window(), kHoverMs};
    TrackMouseEvent(&request);
}

// A plate's top line seldom fits the tile.
void IMRVSmartSnapView::OnHover(KXPoint point)
{
    // The cast gives null for an empty tile and for a record that is not a plate; both hide the
    // tip.
    const auto plate = std::dynamic_pointer_cast<const ILicencePlateInfo>(Info());
    if (plate && PlateTopLine(ClientRect()).Contains(point))
        m_tip.Show(Window(), point, CaptionOf(*plate, m_style.Labels()).top);
    else
        m_tip.Hide();
}

// The page runs inside the send and may delete the strip. So no lock is held, and the records are not the tile's.
void IMRVSmartSnapView::OnDoubleClick()
{
    // Null for an empty tile or a record that is not a target; the parent then hears nothing of
    // the double click.
    const auto capture = std::dynamic_pointer_cast<const ISmartTargetInfo>(Info());
    if (!capture)
        return;

    const CapturePictures pictures = PicturesOf(*capture);
    const CaptureDetails details = DetailsOf(*capture);
    // Any target that is neither a face nor a human shape is reported as a vehicle.
    const TileMessage message = capture->kind == SmartKind::Face         ? kMsgTileFace
                                : capture->kind == SmartKind::HumanShape ? kMsgTileHumanShape
                                                                         : kMsgTileVehicleShape;
    // The message carries the addresses of two locals. They hold because SendMessageW returns only
    // after the message has been handled; a receiver that needs the data longer must copy it.
    // Touch no member after this line.
    SendMessageW(Parent(), message, reinterpret_cast<WPARAM>(&pictures), reinterpret_cast<LPARAM>(&details));
}
