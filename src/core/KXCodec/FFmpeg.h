// The one place that names FFmpeg's headers and the entry points in use, with an owner for each of its objects.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

// The libraries are linked in, so the table is a constant and needs neither filling nor a lock.
struct FFmpegEntries {
// Each member bears the name of its function and has its exact type, so calls through `ff` are
// checked like direct ones. The leading :: reaches the global function instead of the member being
// declared.
#define ENTRY(name) decltype(&::name) name = &::name
    ENTRY(avcodec_find_decoder);
    ENTRY(avcodec_find_encoder);
    ENTRY(avcodec_alloc_context3);
    ENTRY(avcodec_parameters_to_context);
    ENTRY(avcodec_open2);
    ENTRY(avcodec_free_context);
    ENTRY(avcodec_flush_buffers);
    ENTRY(avcodec_send_packet);
    ENTRY(avcodec_receive_frame);
    ENTRY(avcodec_send_frame);
    ENTRY(avcodec_receive_packet);
    ENTRY(av_packet_alloc);
    ENTRY(av_packet_unref);
    ENTRY(av_packet_free);

    ENTRY(av_frame_alloc);
    ENTRY(av_frame_get_buffer);
    ENTRY(av_frame_free);
    ENTRY(av_malloc);
    ENTRY(av_free);
    ENTRY(av_strdup);
    ENTRY(av_get_bytes_per_sample);
    ENTRY(av_channel_layout_default);
    ENTRY(av_log_set_level);
    ENTRY(av_opt_set_int);

    ENTRY(swr_alloc_set_opts2);
    ENTRY(swr_init);
    ENTRY(swr_get_out_samples);
    ENTRY(swr_convert);
    ENTRY(swr_free);

    ENTRY(sws_getContext);
    ENTRY(sws_scale);
    ENTRY(sws_freeContext);

    ENTRY(avformat_alloc_context);
    ENTRY(avformat_open_input);
    ENTRY(avformat_find_stream_info);
    ENTRY(av_find_best_stream);
    ENTRY(av_read_frame);
    ENTRY(avformat_close_input);
    ENTRY(avio_alloc_context);
    ENTRY(avio_context_free);
#undef ENTRY
};

inline constexpr FFmpegEntries ff;

// unique_ptr calls these only for a pointer that is not null. Most of FFmpeg's release functions
// want the pointer's address in order to null it, which here changes only the parameter.
struct FFmpegDeleter {
    void operator()(AVCodecContext* context) const { ff.avcodec_free_context(&context); }
    void operator()(AVFrame* frame) const { ff.av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { ff.av_packet_free(&packet); }
    void operator()(SwrContext* resampler) const { ff.swr_free(&resampler); }
    void operator()(SwsContext* scaler) const { ff.sws_freeContext(scaler); }
    // Closes the input as well as freeing the context. An AVIOContext that the caller supplied is
    // left alone, which is why it needs an owner of its own.
    void operator()(AVFormatContext* format) const { ff.avformat_close_input(&format); }
    void operator()(AVIOContext* io) const
    {
        // avio_context_free does not release the buffer. It is read from the context, as FFmpeg
        // may have replaced the one first given, and so must go before the context does.
        ff.av_free(io->buffer);
        ff.avio_context_free(&io);
    }
};

template <class T>
using FFmpegPtr = std::unique_ptr<T, FFmpegDeleter>;
