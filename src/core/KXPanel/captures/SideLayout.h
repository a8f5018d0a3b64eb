// Where the tiles of the snapshot strip and the rows of the face-comparison list lie.
#pragma once

#include "KXMedia/KXGeometry.h"
#include "KXPanel/Labels.h"

#include <memory>
#include <vector>

inline constexpr int kCaptionLine = 20;

enum SmartSnapMode : int { kSnapGrid = 0, kSnapRow = 1 };
enum SmartSnapType : int { kSnapPlates = 1, kSnapVehicles = 3 };

// The looks of a strip, as the page gives them.
struct SmartSnapStyle {
    int mode = kSnapGrid; // anything but kSnapRow is columns
    int columns = 1;
    int type = 0;
    int captionRows = 1;
    double aspect = 0; // of a tile's picture; 0 for that of a face
    // Those of the page's site; none gives empty labels.
    std::shared_ptr<const CaptureLabels> labels;

    // A line above the picture and two below it.
    bool HasLargeCaption() const { return type == kSnapPlates; }
    // Also when the site has asked it for all its strips.
    bool HasTwoCaptionLines() const;
    const CaptureLabels& Labels() const;
};

// How many of `count` tiles in a row, or rows of tiles, fit on the screen; at least 1. `size` is the strip's thickness.
int CalcSmartSnapCount(const SmartSnapStyle& style, int size, int count, KXSize screen);
// The tiles that a strip is made with: those of its row, or its rows times its columns.
int CalcSmartSnapTiles(const SmartSnapStyle& style, int size, int count, KXSize screen);
// The first tiles, as many as fit.
std::vector<KXRect> PlaceSnapTiles(const SmartSnapStyle& style, int count, KXSize panel);
KXRect PlaceTilePicture(const SmartSnapStyle& style, KXSize tile);

// The same for a face-comparison list.
int CalcComparisonRowCount(int width, int count, int screenHeight);
std::vector<KXRect> PlaceComparisonRows(int count, KXSize panel);

struct ComparisonPictures {
    KXRect captured;
    KXRect library;
};
ComparisonPictures PlaceComparisonPictures(KXSize row);
