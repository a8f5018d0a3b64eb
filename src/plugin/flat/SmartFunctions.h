// The flat functions for the views' smart streams and for the side panels.
#pragma once

#include "KXMedia/KXGeometry.h"

class CaptureLabels;
class IMRVFaceComparisionPanel;
class IMRVSmartSnapPanel;
class IMRVVideoPanel;
struct SmartSnapStyle;

int KXCore_ViewSetSmartAbility(IMRVVideoPanel* panel, int view, int mask);

// These four always give kOk.
int KXCore_ViewCreateSmartSnap(IMRVVideoPanel* panel, int view, const char* uri, const char* user, const char* password,
                               bool decode);
int KXCore_ViewDestroySmartSnap(IMRVVideoPanel* panel, int view);
int KXCore_ViewSmartSnapStart(IMRVVideoPanel* panel, int view);
int KXCore_ViewSmartSnapStop(IMRVVideoPanel* panel, int view);

// Creating destroys the side panel that is in the slot; kFailed, and an empty slot, when the window cannot be made.
// The count is cut to what the screen holds. The video panel may be null, and linked later.
int KXCore_SmartSnapPanelCreate(IMRVSmartSnapPanel** slot, KXWindowHandle parent, IMRVVideoPanel* video, int count,
                                int size, int reservedWidth, SmartSnapStyle style);
int KXCore_FaceComparisonPanelCreate(IMRVFaceComparisionPanel** slot, KXWindowHandle parent, IMRVVideoPanel* video,
                                     int width, int rows);
// kOk also for null; all that follow give kFailed for it.
int KXCore_SmartSnapPanelDestroy(IMRVSmartSnapPanel* panel);
int KXCore_FaceComparisonPanelDestroy(IMRVFaceComparisionPanel* panel);

int KXCore_PanelLinkSmartSnapPanel(IMRVVideoPanel* video, IMRVSmartSnapPanel* panel);
int KXCore_PanelLinkFaceComparisonPanel(IMRVVideoPanel* video, IMRVFaceComparisionPanel* panel);
int KXCore_SmartSnapPanelSetSize(IMRVSmartSnapPanel* panel, int width, int height);
int KXCore_FaceComparisonPanelSetSize(IMRVFaceComparisionPanel* panel, int width, int height);
int KXCore_SmartSnapPanelSetImage(IMRVSmartSnapPanel* panel, const char* path);
int KXCore_FaceComparisonPanelSetImage(IMRVFaceComparisionPanel* panel, const char* path);
int KXCore_SmartSnapPanelSetType(IMRVSmartSnapPanel* panel, int type);

// For the strips of every page of the labels' site.
int KXCore_SetSmartSnapshotMultiRow(CaptureLabels& labels);
