/*
 * Parses a clip once, keeps its encoded pictures as buffers, and replays them whenever an appsrc
 * asks for data. Each fed appsrc has its own Cursor, so sessions advance independently over the
 * shared frames. The Cursor refers back to the ClipSource, which must therefore outlive each
 * appsrc that it feeds.
 */
#include "ClipSource.h"

#include <gst/app/app.h>

#include <stdexcept>

namespace {

std::string ParserFor(const std::string& path)
{
    // With alignment=au each sample is one whole picture, which the constructor's counting and
    // timing rely on.
    if (path.ends_with(".h264"))
        return "h264parse ! video/x-h264,stream-format=byte-stream,alignment=au";
    if (path.ends_with(".hevc"))
        return "h265parse ! video/x-h265,stream-format=byte-stream,alignment=au";
    return path.ends_with(".mjpeg") ? "jpegparse" : "matroskademux";
}

} // namespace

struct ClipSource::Cursor {
    const ClipSource& clip;
    size_t next = 0;

    static void OnNeedData(GstAppSrc* source, guint, gpointer user)
    {
        auto& [clip, next] = *static_cast<Cursor*>(user);
        const size_t count = clip.m_frames.size();
        if (next == count && !clip.m_loops) {
            gst_app_src_end_of_stream(source);
            return;
        }
        // The copy has its own timestamps but shares the picture data, so the stored frame stays
        // unchanged for other sessions.
        GstBuffer* frame = gst_buffer_copy(clip.m_frames[next % count]);
        // Adds the length of the loops already played. With 100 frames of 40 ms and next at 250,
        // frame 50 has its own 2 s and gets 8 s more, which matches the DTS of 10 s.
        GST_BUFFER_PTS(frame) += next / count * count * clip.m_interval;
        GST_BUFFER_DTS(frame) = next++ * clip.m_interval;
        GST_BUFFER_DURATION(frame) = clip.m_interval;
        gst_app_src_push_buffer(source, frame);
    }
};

ClipSource::ClipSource(const std::string& path, double frameRate, bool loops, bool pairsFields)
    : m_interval(GstClockTime(GST_SECOND / frameRate)), m_loops(loops)
{
    const std::string launch =
        "filesrc location=\"" + path + "\" ! " + ParserFor(path) + " ! appsink name=sink sync=false";
    GstElement* pipeline = gst_parse_launch(launch.c_str(), nullptr);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    size_t pictures = 0;
    // A null sample ends the loop, either at the end of the clip or after 30 seconds without a
    // picture.
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 30 * GST_SECOND)) {
        gst_caps_replace(&m_caps, gst_sample_get_caps(sample));
        GstBuffer* frame = gst_buffer_copy(gst_sample_get_buffer(sample));
        gst_sample_unref(sample);
        if (pairsFields && ++pictures % 2 == 0) {
            // The append takes over both buffers and may return a new one, so the result is stored
            // back. The pair counts once in m_frames.size(), which keeps the times below right.
            m_frames.back() = gst_buffer_append(m_frames.back(), frame);
            continue;
        }
        // Otherwise each replay would announce a break in the stream at this frame.
        GST_BUFFER_FLAG_UNSET(frame, GST_BUFFER_FLAG_DISCONT);
        if (!path.ends_with(".mkv"))
            GST_BUFFER_PTS(frame) = m_frames.size() * m_interval;
        m_frames.push_back(frame);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    if (m_frames.empty())
        throw std::runtime_error("no frames in " + path);
}

std::string ClipSource::Payloader() const
{
    const std::string type = gst_structure_get_name(gst_caps_get_structure(m_caps, 0));
    return type == "video/x-h264" ? "rtph264pay" : type == "video/x-h265" ? "rtph265pay" : "rtpjpegpay";
}

void ClipSource::Feed(GstElement* appsrc) const
{
    g_object_set(appsrc, "caps", m_caps, "format", GST_FORMAT_TIME, nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = Cursor::OnNeedData;
    // The new Cursor starts at frame 0, and the appsrc deletes it when it drops the callbacks.
    gst_app_src_set_callbacks(GST_APP_SRC(appsrc), &callbacks, new Cursor{*this},
                              [](gpointer cursor) { delete static_cast<Cursor*>(cursor); });
}
