// A 640 x 360 clip (moving colour bars and a tone, 4 seconds at 25 pictures a
// second), encoded once by the program. Time per picture:
//   floor: the codec libraries' own loop on one thread, demux + decode +
//          conversion to RGBA, the clip read from memory;
//   view:  the video player view, decoding on its worker and uploading each
//          picture into its texture on a headless GL context (the fake clock
//          moves one picture on, and the main thread waits until the picture
//          is taken, then uploads it and finishes the GL work).
// The goal: view <= 1.3 x floor, both from the same run.
#include "fixtures/VideoFixtures.h"
#include "platform/linux/HeadlessGLContext.h"
#include "platform/linux/VideoViewLinux.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPictures = 100;

const std::string& clipPath()
{
    static const std::string path = [] {
        e2d::test::video::ClipSpec spec;
        spec.width = 640;
        spec.height = 360;
        spec.fps = 25;
        spec.seconds = kPictures / 25.0;
        spec.bars = true;
        const std::string name = "/tmp/e2d-bench-video-" + std::to_string(::getpid()) + ".mp4";
        const std::string error = e2d::test::video::writeClip(name, spec);
        if (!error.empty()) {
            std::fprintf(stderr, "bench_video: %s\n", error.c_str());
            return std::string();
        }
        std::atexit([] { ::unlink(("/tmp/e2d-bench-video-" + std::to_string(::getpid()) + ".mp4").c_str()); });
        return name;
    }();
    return path;
}

void BM_FloorDecodeAndConvert(benchmark::State& state)
{
    if (clipPath().empty()) {
        state.SkipWithError("no clip");
        return;
    }
    std::vector<std::uint8_t> rgba(640 * 360 * 4);
    long pictures = 0;
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, clipPath().c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("cannot open the clip");
            return;
        }
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
        context->thread_count = 1;
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* scaler = nullptr;
        auto drain = [&] {
            while (avcodec_receive_frame(context, frame) == 0) {
                scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                              static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                              AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                std::uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
                int strides[4] = {frame->width * 4, 0, 0, 0};
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                benchmark::DoNotOptimize(rgba.data());
                ++pictures;
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0)
                drain();
            av_packet_unref(packet);
        }
        avcodec_send_packet(context, nullptr);
        drain();
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
    state.counters["per_picture"] =
        benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pictures"] = static_cast<double>(pictures) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FloorDecodeAndConvert)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_ViewDecodeAndUpload(benchmark::State& state)
{
    if (clipPath().empty()) {
        state.SkipWithError("no clip");
        return;
    }
    e2d::HeadlessGLContext gl;
    if (!gl.create(64, 64)) {
        state.SkipWithError("no headless GL context");
        return;
    }
    double clock = 0.0;
    e2d::VideoViewLinux::setClock([&] { return clock; });
    long pictures = 0;
    double uploadSeconds = 0.0;
    for (auto _ : state) {
        e2d::VideoViewLinux view;
        bool finished = false;
        view.onFinished = [&] { finished = true; };
        clock = 0.0;
        view.setURL(e2d::NativeVideoView::SourceKind::FILE, clipPath());
        view.play();
        double shown = -1.0;
        while (!finished && !view.hasFailed()) {
            view.update();
            if (view.getShownFrameTime() > shown) {
                shown = view.getShownFrameTime();
                const auto t0 = std::chrono::steady_clock::now();
                view.uploadPicture();
                glFinish();
                uploadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                ++pictures;
                // The next picture falls due.
                clock = shown + 1.5 / 25.0;
            } else if (shown >= view.getDuration() - 2.5 / 25.0) {
                clock += 1.0 / 25.0; // past the last picture: on to the end
            } else {
                view.waitForPicture(1.0);
            }
        }
    }
    e2d::VideoViewLinux::setClock(nullptr);
    state.SetLabel("floor: BM_FloorDecodeAndConvert");
    // The main thread's share: uploading and finishing the GL work.
    state.counters["upload_per_picture_ms"] = pictures ? uploadSeconds * 1000.0 / static_cast<double>(pictures) : 0.0;
    state.counters["per_picture"] =
        benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pictures"] = static_cast<double>(pictures) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ViewDecodeAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
