#pragma once

#include <gst/gst.h>

#include <string>
#include <vector>

// A clip's frames, held in memory and fed to any number of sessions without coding them again.
class ClipSource {
public:
    // ".h264", ".hevc" and ".mjpeg" are timed by the frame rate; ".mkv" has its own times, as B-frames need. With
    // `pairsFields`, each two pictures of the clip, the fields of an interlaced frame, go as one under one time.
    ClipSource(const std::string& path, double frameRate, bool loops, bool pairsFields = false);

    // The name of the element that packs this clip into RTP.
    std::string Payloader() const;
    // Makes an appsrc deliver the clip from its start.
    void Feed(GstElement* appsrc) const;

private:
    struct Cursor;

    GstCaps* m_caps = nullptr;
    std::vector<GstBuffer*> m_frames;
    GstClockTime m_interval;
    bool m_loops;
};
