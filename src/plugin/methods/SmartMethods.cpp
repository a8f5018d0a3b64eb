/*
 * Drives the analytics of the views and the two side panels that show captures. A control holds at
 * most one panel of each kind: creating one deletes the last, registers the new one with the site
 * and answers an index, which the link methods look up later. Picture paths from a page, and a
 * snapshot folder that is not empty, must pass a check of what the site may use. A chosen capture
 * travels the other way: a window message brings two structures, which become texts and are fired
 * as an event.
 */
#include "plugin/methods/SmartMethods.h"

#include "KXPanel/PanelEvents.h"
#include "KXPanel/captures/CaptureTexts.h"
#include "KXPanel/captures/SideLayout.h"
#include "KXShow/win/Gdi.h"
#include "kxbase/KXBase64.h"
#include "kxbase/KXString.h"
#include "os/File.h"
#include "plugin/control/PluginCore.h"
#include "plugin/control/SiteShare.h"
#include "plugin/flat/ProcessFunctions.h"
#include "plugin/flat/SmartFunctions.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/OwnFolders.h"
#include "plugin/storage/SiteRecords.h"
#include "plugin/storage/WriteCheck.h"

#include <algorithm>

namespace {

// Answered in place of an index when the core creates no panel.
constexpr int kNoIndex = -1;

// WM_SIZE has 16 bits for each side.
KXSize WindowSize(LONG width, LONG height)
{
    // This is also the largest side that stays positive when read as a signed 16-bit number. A
    // width of 40000 becomes 32767, and -5 becomes 0.
    constexpr LONG kLargest = 0x7FFF;
    return {int(std::clamp<LONG>(width, 0, kLargest)), int(std::clamp<LONG>(height, 0, kLargest))};
}

std::string InstalledPicture(std::wstring_view name)
{
    return os::WideToAnsi(KXGetPicturePath(name));
}

// Base64 is plain ASCII, so widening the text character by character is exact.
std::wstring Base64(ByteSpan bytes)
{
    std::string text;
    KX_Base64Encode(text, bytes.data(), bytes.size());
    return {text.begin(), text.end()};
}

// A capture may lack a picture; a null packet is encoded as an empty span, so the event can still
// be fired.
std::wstring Base64(const KXPtr<CPacket>& picture)
{
    return Base64(picture ? picture->Payload() : ByteSpan());
}

// Gives the rectangle, then the size of the frame it lies in: 10,20,110,220|1920,1080 is a box
// from (10,20) to (110,220) in a frame of 1920 by 1080.
std::wstring RectText(const CapturePictures& pictures)
{
    const KXRect& rect = pictures.rect;
    return os::AnsiToWide(KX_Format("%d,%d,%d,%d|%d,%d", rect.left, rect.top, rect.right, rect.bottom,
                                    pictures.frameSize.width, pictures.frameSize.height));
}

// The whole frame becomes the big picture, the capture the small one and the second picture that
// of the shoulders. The initialisers must keep the order in which Face declares its fields.
CProxy_IMainWindowEvents::Face FaceEvent(const CapturePictures& pictures, const CaptureDetails& details)
{
    return {.bigPicture = Base64(pictures.framePicture),
            .smallPicture = Base64(pictures.picture),
            .shoulderPicture = Base64(pictures.secondPicture),
            .rect = RectText(pictures),
            .feature = os::AnsiToWide(details.attributes),
            .deviceNumber = os::AnsiToWide(details.text1),
            .deviceInfo = os::AnsiToWide(details.text2),
            .time = os::AnsiToWide(details.time),
            .smallPicturePath = os::AnsiToWide(details.picturePath),
            .shoulderPicturePath = os::AnsiToWide(details.secondPicturePath),
            .bigPicturePath = os::AnsiToWide(details.framePicturePath)};
}

// Serves people and vehicles alike. Unlike a face, a shape has no second picture, and its
// attributes go out as extra.
CProxy_IMainWindowEvents::Shape ShapeEvent(const CapturePictures& pictures, const CaptureDetails& details)
{
    return {.bigPicture = Base64(pictures.framePicture),
            .smallPicture = Base64(pictures.picture),
            .rect = RectText(pictures),
            .deviceNumber = os::AnsiToWide(details.text1),
            .deviceInfo = os::AnsiToWide(details.text2),
            .time = os::AnsiToWide(details.time),
            .smallPicturePath = os::AnsiToWide(details.picturePath),
            .bigPicturePath = os::AnsiToWide(details.framePicturePath),
            .extra = os::AnsiToWide(details.attributes)};
}

} // namespace

STDMETHODIMP SmartMethods::IEnableShowSmart(LONG view, LONG typeMask)
{
    return Guard([&] { CKXPluginCore::ViewEnableShowSmart(m_panel, view, typeMask); });
}

STDMETHODIMP SmartMethods::ISetSmartAbility(LONG view, LONG mask)
{
    return Guard([&] { KXCore_ViewSetSmartAbility(m_panel, view, mask); });
}

STDMETHODIMP SmartMethods::ICreateSmartSnap(LONG view, BSTR uri, BSTR userName, BSTR password, LONG decode)
{
    return Guard(
        [&] { KXCore_ViewCreateSmartSnap(m_panel, view, Ansi(uri), Ansi(userName), Ansi(password), decode != 0); });
}

STDMETHODIMP SmartMethods::ISmartSnapStart(LONG view)
{
    return Guard([&] { KXCore_ViewSmartSnapStart(m_panel, view); });
}

// Destroys the snap as well as stopping it, so ICreateSmartSnap has to come again before the next
// ISmartSnapStart.
STDMETHODIMP SmartMethods::ISmartSnapStop(LONG view)
{
    return Guard([&] {
        KXCore_ViewSmartSnapStop(m_panel, view);
        KXCore_ViewDestroySmartSnap(m_panel, view);
    });
}

STDMETHODIMP SmartMethods::ICreateSmartSnapPanel(LONG viewNum, LONG mode, LONG columnCount, LONG* retIndex)
{
    // The values that the page does not give come from a default SmartSnapStyle, so this short
    // form follows a change of the defaults there.
    const SmartSnapStyle plain;
    return ICreateSmartSnapPanelEx(viewNum, mode, columnCount, plain.type, plain.captionRows, plain.aspect, retIndex);
}

STDMETHODIMP SmartMethods::ICreateSmartSnapPanelEx(LONG view, LONG mode, LONG columnCount, LONG type, LONG rowNum,
                                                   double scale, LONG* retIndex)
{
    return Answer(retIndex, [&] {
        // The member holds one panel, and creating a second over it would lose the pointer to the
        // first.
        IDeleteSmartSnapPanel();
        const KXRect area = ClientRectOf(m_childWindow);
        // A row is sized by the height of the window, the other modes by its width: an area of 800
        // by 200 gives 200 for kSnapRow and 800 otherwise.
        const int size = mode == kSnapRow ? area.Height() : area.Width();
        const SmartSnapStyle style{.mode = mode,
                                   .columns = columnCount,
                                   .type = type,
                                   .captionRows = rowNum,
                                   .aspect = scale,
                                   .labels = KXSiteLabels(Site())};
        if (KXCore_SmartSnapPanelCreate(&m_smartSnapPanel, m_childWindow, nullptr, view, size, 0, style) != kOk)
            return kNoIndex;
        // The general picture goes first, and the type may then replace it. The other way round,
        // plates and vehicles would end up with the general picture too.
        SetupSmartSnapPanel();
        SetupSmartSnapPanelByType(type);
        return KXAddSidePanel(Site(), m_smartSnapPanel);
    });
}

STDMETHODIMP SmartMethods::IDeleteSmartSnapPanel()
{
    // The site forgets the panel before it is destroyed, so that no index leads to a dead one. The
    // member is cleared by the exchange, so a second call passes null, as does the call made
    // before the first creation.
    return Guard([&] {
        KXForgetSidePanel(m_smartSnapPanel);
        KXCore_SmartSnapPanelDestroy(std::exchange(m_smartSnapPanel, nullptr));
    });
}

STDMETHODIMP SmartMethods::ISmartSnapPanelSetSize(LONG width, LONG height)
{
    return Guard([&] {
        // The windows are resized first, and the panel follows only if ResizeWindows answers true.
        if (const KXSize size = WindowSize(width, height); ResizeWindows(size.width, size.height))
            KXCore_SmartSnapPanelSetSize(m_smartSnapPanel, size.width, size.height);
    });
}

STDMETHODIMP SmartMethods::ISmartSnapPanelSetImage(BSTR path)
{
    return Guard([&] {
        // When the site may not read the file, the panel keeps the picture it has.
        if (const Ansi picture(path); m_siteFiles.MayRead(picture.Text(), ReadPurpose::Picture))
            KXCore_SmartSnapPanelSetImage(m_smartSnapPanel, picture);
    });
}

STDMETHODIMP SmartMethods::IVideoPanelLinkSmartSnapPanel(LONG index)
{
    // The panel is found by the index that its creation answered, not taken from m_smartSnapPanel.
    // The callback gets a reference, so the link is made only for a panel that was found.
    return Guard([&] {
        KXWithSmartSnapPanel(Site(), index,
                             [&](IMRVSmartSnapPanel& panel) { KXCore_PanelLinkSmartSnapPanel(m_panel, &panel); });
    });
}

STDMETHODIMP SmartMethods::ISmartSetType(LONG type)
{
    return Guard([&] {
        KXCore_SmartSnapPanelSetType(m_smartSnapPanel, type);
        SetupSmartSnapPanelByType(type);
    });
}

STDMETHODIMP SmartMethods::ISmartSnapshotMultiRow()
{
    return Guard([&] { KXCore_SetSmartSnapshotMultiRow(*KXSiteLabels(Site())); });
}

STDMETHODIMP SmartMethods::ICreateFaceComparisonPanel(LONG viewNum, LONG* retIndex)
{
    // Follows the same order as the smart snap panel: delete the old one, create, set the picture,
    // register. The size is the width of the window here, as this panel has no row mode.
    return Answer(retIndex, [&] {
        IDeleteFaceComparisonPanel();
        const int width = ClientRectOf(m_childWindow).Width();
        if (KXCore_FaceComparisonPanelCreate(&m_faceComparisonPanel, m_childWindow, nullptr, width, viewNum) != kOk)
            return kNoIndex;
        SetupFaceComparisonPanel();
        return KXAddSidePanel(Site(), m_faceComparisonPanel);
    });
}

STDMETHODIMP SmartMethods::IDeleteFaceComparisonPanel()
{
    return Guard([&] {
        KXForgetSidePanel(m_faceComparisonPanel);
        KXCore_FaceComparisonPanelDestroy(std::exchange(m_faceComparisonPanel, nullptr));
    });
}

STDMETHODIMP SmartMethods::IFaceComparisonPanelSetSize(LONG width, LONG height)
{
    return Guard([&] {
        if (const KXSize size = WindowSize(width, height); ResizeWindows(size.width, size.height))
            KXCore_FaceComparisonPanelSetSize(m_faceComparisonPanel, size.width, size.height);
    });
}

STDMETHODIMP SmartMethods::IFaceComparisonPanelSetImage(BSTR path)
{
    return Guard([&] {
        if (const Ansi picture(path); m_siteFiles.MayRead(picture.Text(), ReadPurpose::Picture))
            KXCore_FaceComparisonPanelSetImage(m_faceComparisonPanel, picture);
    });
}

STDMETHODIMP SmartMethods::IVideoPanelLinkFaceComparisonPanel(LONG index)
{
    return Guard([&] {
        KXWithFaceComparisonPanel(Site(), index, [&](IMRVFaceComparisionPanel& panel) {
            KXCore_PanelLinkFaceComparisonPanel(m_panel, &panel);
        });
    });
}

// Answers true only if the user agrees to the first folder and each folder of the list passes
// KXIsSafeFolder. No folders at all counts as a refusal.
bool SmartMethods::AgreeToSmartFolders(const std::string& faceFolder)
{
    // One answer covers the folders of every kind, which lie beside that of faces.
    const std::vector<std::wstring> folders = KXSmartSnapshotFolders(faceFolder);
    if (folders.empty() || !m_siteFiles.AgreeToFolder(Window(), folders.front()))
        return false;
    for (const std::wstring& folder : folders) {
        if (!KXIsSafeFolder(folder))
            return false;
        // Only folders that the site may not write in yet get a recorded answer. The user is not
        // asked about them one by one.
        if (!KXMayWriteInFolder(Site(), folder))
            KXRecordFolderAnswer(Site(), WithBackslash(KXResolvePath(folder)), true);
    }
    return true;
}

STDMETHODIMP SmartMethods::ISetSmartSnapshotPath(BSTR path)
{
    return Guard([&] {
        const Ansi folder(path);
        // An empty path skips the question and goes straight to the core.
        if (!folder.Text().empty() && !AgreeToSmartFolders(folder.Text()))
            return;
        // The site gets the folder only after the core has accepted it.
        if (KXCore_PanelSetSmartSnapshotPath(m_panel, folder) == kOk)
            KXAddSmartSnapshotFolder(Site(), folder.Text());
    });
}

STDMETHODIMP SmartMethods::ISetText(LONG index, BSTR text)
{
    return Guard([&] { KXCore_SetText(*KXSiteLabels(Site()), index, Ansi(text)); });
}

STDMETHODIMP SmartMethods::IGetSmartSnapPicture(BSTR picPath, BSTR* picture)
{
    return Answer(picture, [&] {
        const std::string path = Ansi(picPath).Text();
        // A file that may not be read and one that cannot be read end alike, as the encoding of no
        // bytes, so the page cannot tell them apart.
        const auto bytes = m_siteFiles.MayRead(path, ReadPurpose::Picture) ? os::ReadWholeFile(path) : std::nullopt;
        // The string made by value_or lives only until the end of this statement, so its bytes
        // have to be encoded here and not kept as a span.
        return Base64(AsBytes(bytes.value_or("")));
    });
}

// Both calls are made whichever panels exist, so either pointer may be null.
void SmartMethods::ResizeSidePanels(int width, int height)
{
    KXCore_SmartSnapPanelSetSize(m_smartSnapPanel, width, height);
    KXCore_FaceComparisonPanelSetSize(m_faceComparisonPanel, width, height);
}

void SmartMethods::ReleaseSidePanels()
{
    IDeleteSmartSnapPanel();
    IDeleteFaceComparisonPanel();
}

// The two message words carry pointers to structures of the sender, which are read during this
// call and not kept. A message that is neither a face nor a human shape is reported as a vehicle.
void SmartMethods::OnCaptureChosen(UINT message, WPARAM pictures, LPARAM details)
{
    if (!pictures || !details)
        return;
    const auto& sent = *reinterpret_cast<const CapturePictures*>(pictures);
    const auto& said = *reinterpret_cast<const CaptureDetails*>(details);
    if (message == kMsgHostFace)
        m_events.Fire_IFaceStorage(FaceEvent(sent, said));
    else if (message == kMsgHostHumanShape)
        m_events.Fire_IHumanShape(ShapeEvent(sent, said));
    else
        m_events.Fire_IVehicleShape(ShapeEvent(sent, said));
}

void SmartMethods::SetupSmartSnapPanel()
{
    KXCore_SmartSnapPanelSetImage(m_smartSnapPanel, InstalledPicture(L"smartsnap.jpg").c_str());
}

// Other types leave the picture as it is; for a new panel that is the one from
// SetupSmartSnapPanel.
void SmartMethods::SetupSmartSnapPanelByType(int type)
{
    if (type == kSnapPlates)
        KXCore_SmartSnapPanelSetImage(m_smartSnapPanel, InstalledPicture(L"LPR.jpg").c_str());
    else if (type == kSnapVehicles)
        KXCore_SmartSnapPanelSetImage(m_smartSnapPanel, InstalledPicture(L"Vehicle.jpg").c_str());
}

void SmartMethods::SetupFaceComparisonPanel()
{
    KXCore_FaceComparisonPanelSetImage(m_faceComparisonPanel, InstalledPicture(L"facecomparison.jpg").c_str());
}
