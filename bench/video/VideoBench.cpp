// A 640 x 360 clip (moving colour bars and a tone, 4 seconds at 25 pictures a
// second), encoded once by the program. Time per picture.
//
// Decoding, the goal's pair (view <= 1.3 x floor in wall and CPU time, both
// from the same run):
//   floor: BM_FloorDecodeAndConvert, the codec libraries' own loop on one
//          thread over the same file, opened afresh each time as the view
//          does: demux, decode the pictures and the sound, resample the sound
//          to 16-bit stereo at 44.1 kHz (the work the view cannot skip) and
//          convert every picture to RGBA in memory with the libraries'
//          converter;
//   view:  BM_ViewDecodeAndUpload, the video player view (one view, given
//          the file afresh for each play), decoding on its worker and
//          uploading each picture's planes into its textures on a headless
//          GL context: the fake clock moves one picture on, the main thread
//          takes the picture due, uploads it and finishes the GL work, and
//          when none is queued it sleeps until a few are.
// The stricter floor, reported beside it: BM_FloorDecodeOnly, the same loop
// leaving the pictures in the decoder's Y, U, V planes (as the view does: the
// colours are made where the picture is drawn). References:
// BM_FloorPicturesOnly, the goal's floor without the sound;
// BM_ViewDecoderOnly, the view's decoder without the view (the worker's
// share of the view's cost: its pictures are taken as they fall due and
// given back, nothing uploaded).
//
// Drawing, the GL side of one picture on the machine's GL (a software
// rasteriser on a headless build machine, where "GPU" work is CPU work):
//   BM_UploadAndDrawPlanes: the view's way, upload the three planes and draw
//          them over a 640 x 360 surface, the shader making the colours;
//   peer:  BM_UploadAndDrawRgba, a picture already converted to RGBA
//          uploaded and drawn as a plain texture.
#include "fixtures/VideoFixtures.h"
#include "platform/linux/HeadlessGLContext.h"
#include "platform/linux/NativeViewPainter.h"
#include "platform/linux/VideoViewLinux.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPictures = 100;
constexpr int kWidth = 640;
constexpr int kHeight = 360;
// Pictures the main thread lets the worker queue before it is woken.
constexpr std::size_t kBatch = 8;

// CPU seconds of the whole process (every thread: the view's worker and the
// GL driver's threads count).
double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void reportPerPicture(benchmark::State& state, long pictures, double cpuSeconds)
{
    state.counters["per_picture"] =
        benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pictures"] = static_cast<double>(pictures) / static_cast<double>(state.iterations());
    // The work done, whatever the machine's load made the waits.
    state.counters["cpu_per_picture_ms"] = pictures ? cpuSeconds * 1000.0 / static_cast<double>(pictures) : 0.0;
}

const std::string& clipPath()
{
    static const std::string path = [] {
        e2d::test::video::ClipSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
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

void floorLoop(benchmark::State& state, bool withSound, bool convert = true)
{
    if (clipPath().empty()) {
        state.SkipWithError("no clip");
        return;
    }
    std::vector<std::uint8_t> rgba(kWidth * kHeight * 4);
    std::vector<std::int16_t> pcm(44100 * 2);
    long pictures = 0;
    const double cpu0 = processSeconds();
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
        const int soundStream =
            withSound ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, stream, nullptr, 0) : -1;
        AVCodecContext* sound = nullptr;
        SwrContext* resampler = nullptr;
        if (soundStream >= 0) {
            const AVCodec* soundCodec = avcodec_find_decoder(format->streams[soundStream]->codecpar->codec_id);
            sound = avcodec_alloc_context3(soundCodec);
            avcodec_parameters_to_context(sound, format->streams[soundStream]->codecpar);
            sound->thread_count = 1;
            avcodec_open2(sound, soundCodec, nullptr);
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, 44100, &sound->ch_layout, sound->sample_fmt,
                                sound->sample_rate, 0, nullptr);
            swr_init(resampler);
        }
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* scaler = nullptr;
        auto drain = [&] {
            while (avcodec_receive_frame(context, frame) == 0) {
                ++pictures;
                if (!convert) {
                    benchmark::DoNotOptimize(frame->data[0]);
                    av_frame_unref(frame);
                    continue;
                }
                scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                              static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                              AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                std::uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
                int strides[4] = {frame->width * 4, 0, 0, 0};
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                benchmark::DoNotOptimize(rgba.data());
                av_frame_unref(frame);
            }
        };
        auto drainSound = [&] {
            while (avcodec_receive_frame(sound, frame) == 0) {
                std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(pcm.data())};
                const int n = swr_convert(resampler, out, static_cast<int>(pcm.size() / 2),
                                          const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
                benchmark::DoNotOptimize(n);
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0)
                drain();
            else if (sound && packet->stream_index == soundStream && avcodec_send_packet(sound, packet) >= 0)
                drainSound();
            av_packet_unref(packet);
        }
        avcodec_send_packet(context, nullptr);
        drain();
        if (sound) {
            avcodec_send_packet(sound, nullptr);
            drainSound();
        }
        swr_free(&resampler);
        avcodec_free_context(&sound);
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
    reportPerPicture(state, pictures, processSeconds() - cpu0);
}
void BM_FloorDecodeAndConvert(benchmark::State& state)
{
    floorLoop(state, true);
}
BENCHMARK(BM_FloorDecodeAndConvert)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_FloorPicturesOnly(benchmark::State& state)
{
    floorLoop(state, false);
}
BENCHMARK(BM_FloorPicturesOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_FloorDecodeOnly(benchmark::State& state)
{
    floorLoop(state, true, false);
}
BENCHMARK(BM_FloorDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_ViewDecodeAndUpload(benchmark::State& state)
{
    if (clipPath().empty()) {
        state.SkipWithError("no clip");
        return;
    }
    e2d::HeadlessGLContext gl;
    if (!gl.create(kWidth, kHeight)) {
        state.SkipWithError("no headless GL context");
        return;
    }
    double clock = 0.0;
    e2d::VideoViewLinux::setClock([&] { return clock; });
    long pictures = 0;
    double uploadSeconds = 0.0;
    e2d::VideoViewLinux view;
    bool finished = false;
    view.onFinished = [&] { finished = true; };
    const double cpu0 = processSeconds();
    for (auto _ : state) {
        finished = false;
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
            } else {
                // At the last picture the clock goes past the end (once, not
                // a picture at a time while the worker drains its decoders).
                if (shown >= view.getDuration() - 2.5 / 25.0)
                    clock = std::max(clock + 1.0 / 25.0, view.getDuration() + 1.0 / 25.0);
                // None queued: sleep until the worker has a few or has read
                // everything (it wakes this thread once for them, not once
                // for each).
                view.waitForPictures(kBatch, 1.0);
            }
        }
    }
    const double cpu = processSeconds() - cpu0;
    e2d::VideoViewLinux::setClock(nullptr);
    state.SetLabel("floor: BM_FloorDecodeAndConvert");
    // The main thread's share: uploading and finishing the GL work.
    state.counters["upload_per_picture_ms"] = pictures ? uploadSeconds * 1000.0 / static_cast<double>(pictures) : 0.0;
    reportPerPicture(state, pictures, cpu);
}
BENCHMARK(BM_ViewDecodeAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The view's decoder alone, without the view: its worker decodes the file
// (given afresh each play) and the main thread takes each picture as it falls
// due and lets its planes go back at once, uploading nothing.
void BM_ViewDecoderOnly(benchmark::State& state)
{
    if (clipPath().empty()) {
        state.SkipWithError("no clip");
        return;
    }
    long pictures = 0;
    const double cpu0 = processSeconds();
    for (auto _ : state) {
        e2d::VideoViewDecoder decoder;
        decoder.open(e2d::VideoViewDecoder::SourceKind::FILE, clipPath());
        e2d::VideoViewFrame frame;
        double clock = 0.0;
        while (decoder.status() != e2d::VideoViewDecoder::Status::FAILED) {
            if (decoder.takeFrameDue(clock, frame)) {
                ++pictures;
                // The next picture falls due.
                clock = frame.time + 1.5 / 25.0;
                frame.release();
                decoder.dropAudioBefore(clock);
                continue;
            }
            if (decoder.status() == e2d::VideoViewDecoder::Status::READY && decoder.drained())
                break;
            // None queued: sleep until a few are; once everything is read the
            // sound left over goes.
            if (decoder.waitForPictures(kBatch, 1.0) && decoder.endTime() > 0.0)
                decoder.dropAudioBefore(decoder.endTime());
        }
    }
    reportPerPicture(state, pictures, processSeconds() - cpu0);
    state.SetLabel("floor: BM_FloorDecodeOnly");
}
BENCHMARK(BM_ViewDecoderOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// One 640 x 360 picture's planes (or RGBA pixels) going up and being drawn
// over a surface of its size, the GL work finished each time.
void drawLoop(benchmark::State& state, bool planes)
{
    e2d::HeadlessGLContext gl;
    if (!gl.create(kWidth, kHeight)) {
        state.SkipWithError("no headless GL context");
        return;
    }
    e2d::NativeViewPainter painter;
    if (!painter.begin(kWidth, kHeight)) {
        state.SkipWithError("no painter");
        return;
    }
    const e2d::Rect surface(0, 0, kWidth, kHeight);
    // Grey bars; what the pixels are does not change the work.
    std::vector<std::uint8_t> y(kWidth * kHeight), u(kWidth * kHeight / 4, 128), v(kWidth * kHeight / 4, 128);
    std::vector<std::uint8_t> rgba(kWidth * kHeight * 4);
    for (std::size_t i = 0; i < y.size(); ++i) {
        y[i] = static_cast<std::uint8_t>(16 + (i % kWidth) * 219 / kWidth);
        std::fill_n(rgba.begin() + static_cast<std::ptrdiff_t>(i * 4), 3, y[i]);
        rgba[i * 4 + 3] = 255;
    }
    e2d::VideoViewFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    const std::uint8_t* data[3] = {y.data(), u.data(), v.data()};
    for (int i = 0; i < 3; ++i) {
        frame.plane[i] = data[i];
        frame.stride[i] = i == 0 ? kWidth : kWidth / 2;
    }
    e2d::VideoViewPicture picture;
    GLuint texture = 0;
    int textureWidth = 0, textureHeight = 0;
    const double cpu0 = processSeconds();
    long pictures = 0;
    for (auto _ : state) {
        if (planes) {
            picture.upload(frame);
            picture.draw(surface);
        } else {
            e2d::NativeViewPainter::uploadTexture(texture, textureWidth, textureHeight, rgba.data(), kWidth, kHeight);
            painter.drawTexture(surface, texture);
        }
        glFinish();
        ++pictures;
    }
    reportPerPicture(state, pictures, processSeconds() - cpu0);
    painter.end();
    picture.releaseGL();
    if (texture)
        glDeleteTextures(1, &texture);
    painter.releaseGL();
}

void BM_UploadAndDrawPlanes(benchmark::State& state)
{
    drawLoop(state, true);
    state.SetLabel("peer: BM_UploadAndDrawRgba");
}
BENCHMARK(BM_UploadAndDrawPlanes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_UploadAndDrawRgba(benchmark::State& state)
{
    drawLoop(state, false);
}
BENCHMARK(BM_UploadAndDrawRgba)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace
