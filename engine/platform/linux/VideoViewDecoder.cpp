#include "platform/linux/VideoViewDecoder.h"

#include "platform/RegularFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace e2d {

namespace {

// Containers a local file or bytes in memory may be in. Playlists and other
// demuxers that open further files or URLs are left out.
constexpr char kVideoViewLocalFormats[] =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,flv,mpeg,mpegts,ogg,ivf,m4v,h264,hevc,mjpeg,yuv4mpegpipe,asf";
// A network source may also be a live-streaming playlist of those.
constexpr char kVideoViewNetworkFormats[] =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,flv,mpeg,mpegts,ogg,ivf,m4v,h264,hevc,asf,hls";
constexpr int kVideoViewIoBufferSize = 64 * 1024;
// A stream whose header reading needs more than this many bytes is refused.
constexpr std::int64_t kVideoViewProbeBytes = 5'000'000;
// Opening a source (reading its headers and probing its streams) gives up
// after this long, network waits included.
constexpr double kVideoViewProbeSeconds = 10.0;
// Pixels of the largest picture a decoder may make, while probing too: a
// header declaring more never gets a picture allocated for it.
constexpr std::int64_t kVideoViewMaxPixels =
    static_cast<std::int64_t>(VideoViewDecoder::kMaxSide) * VideoViewDecoder::kMaxSide;
// Channels of sound the resampler mixes down at most (its own limit).
constexpr int kVideoViewMaxSoundChannels = 64;
// Bad packets in a row after which the decoder gives up.
constexpr int kVideoViewMaxErrorsInARow = 64;
// Frames let go of that may wait for the worker at once (more are freed
// where they are let go of), and emptied frames the worker keeps for its
// next pictures.
constexpr std::size_t kVideoViewReturnedFrames = 2 * VideoViewDecoder::kMaxFrames + 4;
constexpr std::size_t kVideoViewSpareHolders = VideoViewDecoder::kMaxFrames + 2;
// Buffers of sound kept for the worker to fill again.
constexpr std::size_t kVideoViewSpareSound = 8;

double videoviewSteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::mutex& videoviewHookMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

// Guarded by videoviewHookMutex; a worker calls its own copy.
std::shared_ptr<const std::function<void()>>& videoviewBeforePictureHook()
{
    static std::shared_ptr<const std::function<void()>> s_hook;
    return s_hook;
}

void videoviewBeforePicture()
{
    std::shared_ptr<const std::function<void()>> hook;
    {
        std::lock_guard<std::mutex> lock(videoviewHookMutex());
        hook = videoviewBeforePictureHook();
    }
    if (hook)
        (*hook)();
}

std::string videoviewErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

struct VideoViewFrameReturns {
    std::mutex mutex;
    // Given back, planes still held; never grown past its first capacity
    // (giving back allocates nothing).
    std::vector<AVFrame*> frames;
    // False once the worker is gone: what is let go of is freed there and then.
    bool open = true;

    VideoViewFrameReturns() { frames.reserve(kVideoViewReturnedFrames); }
    ~VideoViewFrameReturns()
    {
        for (AVFrame*& frame : frames)
            av_frame_free(&frame);
    }
    VideoViewFrameReturns(const VideoViewFrameReturns&) = delete;
    VideoViewFrameReturns& operator=(const VideoViewFrameReturns&) = delete;

    // False when the frame is not taken (the caller frees it).
    bool give(AVFrame* frame) noexcept
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!open || frames.size() == frames.capacity())
            return false;
        frames.push_back(frame);
        return true;
    }

    // Appends what was given back to `out`.
    void takeAll(std::vector<AVFrame*>& out)
    {
        std::lock_guard<std::mutex> lock(mutex);
        out.insert(out.end(), frames.begin(), frames.end());
        frames.clear();
    }

    // The worker stops: frames given back are freed, and so are later ones.
    void close()
    {
        std::vector<AVFrame*> left;
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = false;
            left.swap(frames);
        }
        for (AVFrame*& frame : left)
            av_frame_free(&frame);
    }
};

std::size_t VideoViewFrame::bytes() const
{
    if (!hasPlanes())
        return 0;
    return static_cast<std::size_t>(stride[0]) * static_cast<std::size_t>(height) +
           (static_cast<std::size_t>(stride[1]) + static_cast<std::size_t>(stride[2])) *
               static_cast<std::size_t>(chromaHeight());
}

void VideoViewFrame::release()
{
    // While the worker runs, it lets the planes go on its own thread.
    if (_holder && !(_returns && _returns->give(_holder)))
        av_frame_free(&_holder);
    _holder = nullptr;
    _returns.reset();
    for (int i = 0; i < 3; ++i) {
        plane[i] = nullptr;
        stride[i] = 0;
    }
}

void VideoViewFrame::swap(VideoViewFrame& other) noexcept
{
    std::swap(time, other.time);
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(fullRange, other.fullRange);
    std::swap(highDefinition, other.highDefinition);
    std::swap(plane, other.plane);
    std::swap(stride, other.stride);
    std::swap(_holder, other._holder);
    std::swap(_returns, other._returns);
}

// Reads a file or a block of memory for the demuxer.
struct VideoViewInput {
    std::FILE* file = nullptr;
    std::int64_t fileSize = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;

    ~VideoViewInput()
    {
        if (file)
            std::fclose(file);
    }

    static int read(void* opaque, std::uint8_t* buffer, int count)
    {
        auto* in = static_cast<VideoViewInput*>(opaque);
        if (count <= 0)
            return 0;
        if (in->file) {
            const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(count), in->file);
            if (n == 0)
                return std::ferror(in->file) ? AVERROR(EIO) : AVERROR_EOF;
            return static_cast<int>(n);
        }
        if (in->position >= in->size)
            return AVERROR_EOF;
        const std::size_t n = std::min(in->size - in->position, static_cast<std::size_t>(count));
        std::memcpy(buffer, in->data + in->position, n);
        in->position += n;
        return static_cast<int>(n);
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto* in = static_cast<VideoViewInput*>(opaque);
        const std::int64_t total = in->file ? in->fileSize : static_cast<std::int64_t>(in->size);
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE)
            return total;
        std::int64_t base = 0;
        if (whence == SEEK_CUR)
            base = in->file ? static_cast<std::int64_t>(::ftello(in->file)) : static_cast<std::int64_t>(in->position);
        else if (whence == SEEK_END)
            base = total;
        else if (whence != SEEK_SET)
            return -1;
        if (offset > std::numeric_limits<std::int64_t>::max() - base)
            return -1;
        const std::int64_t target = base + offset;
        if (target < 0 || target > total)
            return -1;
        if (in->file) {
            if (::fseeko(in->file, static_cast<off_t>(target), SEEK_SET) != 0)
                return -1;
        } else {
            in->position = static_cast<std::size_t>(target);
        }
        return target;
    }
};

// The demuxer, the two decoders and the converters of one source. Used by one
// thread at a time.
struct VideoViewDecoder::Worker {
    const std::atomic<bool>* quit = nullptr;
    // Steady-clock second after which a blocking network read gives up; 0 for none.
    std::atomic<double> deadline{0.0};
    bool network = false;

    VideoViewInput input;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    // The sound the resampler takes. A stream's sound may change its
    // channels, rate or sample layout from one frame to the next (joined
    // recordings); the resampler is set up again for each change.
    AVChannelLayout resamplerLayout{};
    int resamplerFormat = AV_SAMPLE_FMT_NONE;
    int resamplerRate = 0;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Reads the codec's headers in each picture packet before it is decoded
    // (on a context of its own), for codecs that have such a reader.
    AVCodecParserContext* headerReader = nullptr;
    AVCodecContext* headerContext = nullptr;
    // Pictures the main thread let go of come back here; emptied, their
    // frames hold the next pictures.
    std::shared_ptr<VideoViewFrameReturns> returns;
    std::vector<AVFrame*> spareHolders;
    double videoEnd = 0.0;
    double audioEnd = 0.0;
    double frameDuration = 1.0 / 30.0;
    int errorsInARow = 0;

    ~Worker()
    {
        if (returns)
            returns->close();
        for (AVFrame*& holder : spareHolders)
            av_frame_free(&holder);
        av_packet_free(&packet);
        av_frame_free(&frame);
        swr_free(&resampler);
        av_channel_layout_uninit(&resamplerLayout);
        sws_freeContext(scaler);
        if (headerReader)
            av_parser_close(headerReader);
        avcodec_free_context(&headerContext);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    static int interrupted(void* opaque)
    {
        auto* w = static_cast<Worker*>(opaque);
        if (w->quit && w->quit->load())
            return 1;
        const double limit = w->deadline.load();
        return limit > 0.0 && videoviewSteadySeconds() > limit ? 1 : 0;
    }

    void armDeadline()
    {
        if (network)
            deadline = videoviewSteadySeconds() + kNetworkTimeoutSeconds;
    }

    // Opens the source and both decoders; "" or why not.
    std::string open(SourceKind kind, const std::string& source)
    {
        format = avformat_alloc_context();
        if (!format)
            return "out of memory";
        format->interrupt_callback.callback = &Worker::interrupted;
        format->interrupt_callback.opaque = this;
        format->probesize = kVideoViewProbeBytes;
        format->max_analyze_duration = AV_TIME_BASE;
        AVDictionary* options = nullptr;
        std::string url;
        if (kind == SourceKind::URL) {
            if (source.rfind("http://", 0) != 0 && source.rfind("https://", 0) != 0)
                return "only http and https addresses play";
            network = true;
            url = source;
            av_dict_set(&options, "protocol_whitelist", "http,https,tcp,tls,crypto", 0);
            av_dict_set(&options, "format_whitelist", kVideoViewNetworkFormats, 0);
            av_dict_set_int(&options, "rw_timeout", static_cast<std::int64_t>(kNetworkTimeoutSeconds * 1e6), 0);
        } else {
            if (kind == SourceKind::FILE) {
                // A FIFO or a device would hold this thread in the open.
                RegularFile file = RegularFile::open(source, RegularFile::kNoSizeLimit);
                if (!file.isOpen())
                    return file.why();
                input.file = ::fdopen(file.fd(), "rb");
                if (!input.file)
                    return std::string("cannot be read: ") + std::strerror(errno);
                file.release();
                input.fileSize = static_cast<std::int64_t>(file.size());
            } else {
                input.data = reinterpret_cast<const std::uint8_t*>(source.data());
                input.size = source.size();
            }
            auto* buffer = static_cast<unsigned char*>(av_malloc(kVideoViewIoBufferSize));
            io = buffer ? avio_alloc_context(buffer, kVideoViewIoBufferSize, 0, &input, &VideoViewInput::read, nullptr,
                                             &VideoViewInput::seek)
                        : nullptr;
            if (!io) {
                av_free(buffer);
                return "out of memory";
            }
            format->pb = io;
            format->flags |= AVFMT_FLAG_CUSTOM_IO;
            // Nothing the container names is opened beside it.
            av_dict_set(&options, "protocol_whitelist", "none", 0);
            av_dict_set(&options, "format_whitelist", kVideoViewLocalFormats, 0);
        }
        // Opening a local source is bounded in time as a whole; a network
        // one in each of its two steps, as every network wait is.
        deadline = videoviewSteadySeconds() + (network ? kNetworkTimeoutSeconds : kVideoViewProbeSeconds);
        int rc = avformat_open_input(&format, url.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (rc < 0) {
            // avformat_open_input frees the context when it fails.
            format = nullptr;
            return interrupted(this) ? "opening took too long"
                                     : "cannot be opened as a video (" + videoviewErrorText(rc) + ")";
        }
        // Sizes the container's headers declare are checked before anything
        // is probed: a stream declaring a picture we would refuse is left
        // out, and when no video stream is left the source is refused.
        std::string oversized;
        bool anyVideo = false;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            AVStream* stream = format->streams[i];
            if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
                continue;
            if (sizeOutOfBounds(stream->codecpar->width, stream->codecpar->height)) {
                stream->discard = AVDISCARD_ALL;
                if (oversized.empty())
                    oversized = sizeText(stream->codecpar->width, stream->codecpar->height);
            } else {
                anyVideo = true;
            }
        }
        if (!anyVideo && !oversized.empty())
            return oversized;
        armDeadline();
        rc = probeStreams();
        if (!network)
            deadline = 0.0;
        if (rc < 0)
            return interrupted(this) ? "opening took too long"
                                     : "no stream information (" + videoviewErrorText(rc) + ")";

        videoStream = bestVideoStream();
        if (videoStream < 0)
            return oversized.empty() ? "no video stream" : oversized;
        // The size the codec's own headers gave while probing, before a
        // decoder is opened for it.
        const AVCodecParameters* declared = format->streams[videoStream]->codecpar;
        if (sizeOutOfBounds(declared->width, declared->height))
            return sizeText(declared->width, declared->height);
        std::string problem = openCodec(videoStream, video);
        if (!problem.empty())
            return problem;
        // What the decoder read from the codec's set-up bytes (0: not known
        // until the first packet's headers).
        if (sizeOutOfBounds(video->width, video->height))
            return sizeText(video->width, video->height);
        headerReader = av_parser_init(video->codec_id);
        if (headerReader) {
            headerReader->flags |= PARSER_FLAG_COMPLETE_FRAMES;
            headerContext = avcodec_alloc_context3(nullptr);
            if (!headerContext || avcodec_parameters_to_context(headerContext, declared) < 0)
                return "out of memory";
        }
        const AVRational rate = av_guess_frame_rate(format, format->streams[videoStream], nullptr);
        if (rate.num > 0 && rate.den > 0) {
            const double d = av_q2d(av_inv_q(rate));
            if (d > 0.001 && d < 1.0)
                frameDuration = d;
        }
        audioStream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoStream, nullptr, 0);
        if (audioStream >= 0 && !openCodec(audioStream, audio).empty()) {
            // A picture without its sound still plays.
            avcodec_free_context(&audio);
            audioStream = -1;
        }
        if (audio && !setUpResampler(audio->ch_layout, audio->sample_fmt, audio->sample_rate)) {
            avcodec_free_context(&audio);
            audioStream = -1;
        }
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!frame || !packet)
            return "out of memory";
        spareHolders.reserve(kVideoViewSpareHolders + kVideoViewReturnedFrames);
        return "";
    }

    // An empty frame to hold a picture: one given back (its planes let go of
    // here, on the thread that decoded them) or a new one.
    AVFrame* takeHolder()
    {
        if (returns) {
            const std::size_t before = spareHolders.size();
            returns->takeAll(spareHolders);
            for (std::size_t i = before; i < spareHolders.size(); ++i)
                av_frame_unref(spareHolders[i]);
            while (spareHolders.size() > kVideoViewSpareHolders) {
                av_frame_free(&spareHolders.back());
                spareHolders.pop_back();
            }
        }
        if (spareHolders.empty())
            return av_frame_alloc();
        AVFrame* holder = spareHolders.back();
        spareHolders.pop_back();
        return holder;
    }

    // A resampler from sound of that layout, sample layout and rate to ours;
    // false (and none) when there can be none.
    bool setUpResampler(AVChannelLayout& layout, int format, int rate)
    {
        swr_free(&resampler);
        av_channel_layout_uninit(&resamplerLayout);
        resamplerFormat = AV_SAMPLE_FMT_NONE;
        resamplerRate = 0;
        if (layout.nb_channels <= 0 || layout.nb_channels > kVideoViewMaxSoundChannels || rate <= 0 ||
            av_get_bytes_per_sample(static_cast<AVSampleFormat>(format)) <= 0)
            return false;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kSampleRate, &layout,
                                static_cast<AVSampleFormat>(format), rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0 || av_channel_layout_copy(&resamplerLayout, &layout) < 0) {
            swr_free(&resampler);
            return false;
        }
        resamplerFormat = format;
        resamplerRate = rate;
        return true;
    }

    // The picture size the codec's headers in `p` declare when it is out of
    // bounds (as a reason), else "".
    std::string oversizedHeaders(const AVPacket* p)
    {
        if (!headerReader || !p->data || p->size <= 0)
            return "";
        std::uint8_t* out = nullptr;
        int outSize = 0;
        av_parser_parse2(headerReader, headerContext, &out, &outSize, p->data, p->size, AV_NOPTS_VALUE, AV_NOPTS_VALUE,
                         0);
        const int width = std::max(headerReader->width, headerReader->coded_width);
        const int height = std::max(headerReader->height, headerReader->coded_height);
        if (!sizeOutOfBounds(width, height))
            return "";
        return sizeText(headerReader->width > 0 ? headerReader->width : width,
                        headerReader->height > 0 ? headerReader->height : height);
    }

    static bool sizeOutOfBounds(int width, int height)
    {
        return width < 0 || height < 0 || width > kMaxSide || height > kMaxSide;
    }

    static std::string sizeText(int width, int height)
    {
        return "picture size " + std::to_string(width) + " x " + std::to_string(height) + " is out of bounds";
    }

    // Reads the first packets (at most kVideoViewProbeBytes, and a second
    // of the stream) to learn what the container does not say. No picture
    // is decoded meanwhile: the decoders it opens skip every one (and would
    // make none larger than kVideoViewMaxPixels); the sizes the codecs'
    // headers declare are checked before each packet is decoded.
    int probeStreams()
    {
        std::vector<AVDictionary*> perStream(format->nb_streams, nullptr);
        for (AVDictionary*& options : perStream) {
            av_dict_set(&options, "skip_frame", "all", 0);
            av_dict_set_int(&options, "max_pixels", kVideoViewMaxPixels, 0);
        }
        const int rc = avformat_find_stream_info(format, perStream.empty() ? nullptr : perStream.data());
        for (AVDictionary*& options : perStream)
            av_dict_free(&options);
        return rc;
    }

    // The stream the libraries would pick, unless it was left out for its
    // size; then the first other video stream.
    int bestVideoStream() const
    {
        const int best = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (best < 0 || format->streams[best]->discard != AVDISCARD_ALL)
            return best;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* stream = format->streams[i];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && stream->discard != AVDISCARD_ALL)
                return static_cast<int>(i);
        }
        return -1;
    }

    std::string openCodec(int stream, AVCodecContext*& context)
    {
        const AVCodecParameters* parameters = format->streams[stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec)
            return std::string("no decoder for codec '") + avcodec_get_name(parameters->codec_id) + "'";
        context = avcodec_alloc_context3(codec);
        if (!context)
            return "out of memory";
        if (avcodec_parameters_to_context(context, parameters) < 0)
            return "bad codec parameters";
        context->pkt_timebase = format->streams[stream]->time_base;
        // One thread per decoder: the worker is the decoding thread.
        context->thread_count = 1;
        // A picture whose size changes mid-stream past the bound is refused
        // by the decoder before it is allocated.
        context->max_pixels = kVideoViewMaxPixels;
        const int rc = avcodec_open2(context, codec, nullptr);
        if (rc < 0)
            return std::string("codec '") + codec->name + "' cannot be opened (" + videoviewErrorText(rc) + ")";
        return "";
    }

    Info describe() const
    {
        Info info;
        if (format->duration > 0)
            info.duration = static_cast<double>(format->duration) / AV_TIME_BASE;
        info.frameDuration = frameDuration;
        info.width = video->width;
        info.height = video->height;
        info.hasAudio = audio != nullptr;
        return info;
    }

    double seconds(std::int64_t ts, int stream) const
    {
        if (ts == AV_NOPTS_VALUE)
            return -1.0;
        const AVStream* s = format->streams[stream];
        double t = static_cast<double>(ts) * av_q2d(s->time_base);
        if (s->start_time != AV_NOPTS_VALUE)
            t -= static_cast<double>(s->start_time) * av_q2d(s->time_base);
        return t;
    }

    void seekTo(double target)
    {
        const std::int64_t ts = static_cast<std::int64_t>(target * AV_TIME_BASE) +
                                (format->start_time != AV_NOPTS_VALUE ? format->start_time : 0);
        armDeadline();
        if (avformat_seek_file(format, -1, std::numeric_limits<std::int64_t>::min(), ts, ts, 0) < 0)
            avformat_seek_file(format, -1, std::numeric_limits<std::int64_t>::min(), 0, 0, 0);
        avcodec_flush_buffers(video);
        if (audio) {
            avcodec_flush_buffers(audio);
            if (resampler)
                swr_init(resampler);
        }
        errorsInARow = 0;
    }

    // Hands the decoded picture in `frame` over to `out` as planes: 8-bit
    // 4:2:0 as it is (the decoder's buffers change hands, nothing is copied),
    // any other layout converted to that first. False when it cannot be.
    bool convert(VideoViewFrame& out)
    {
        const int w = frame->width, h = frame->height;
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
            return false;
        out.release();
        AVFrame* holder = takeHolder();
        if (!holder)
            return false;
        const auto format = static_cast<AVPixelFormat>(frame->format);
        const bool fullRange = format == AV_PIX_FMT_YUVJ420P || frame->color_range == AVCOL_RANGE_JPEG;
        const bool planar = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
        out.highDefinition = frame->colorspace == AVCOL_SPC_BT709;
        if (planar && frame->linesize[0] >= w && frame->linesize[1] >= (w + 1) / 2 &&
            frame->linesize[2] >= (w + 1) / 2 && frame->data[0] && frame->data[1] && frame->data[2]) {
            av_frame_move_ref(holder, frame);
            out.fullRange = fullRange;
        } else {
            // Another layout (or rows stored bottom up): the libraries convert
            // it into planes of our own, in the video range.
            scaler = sws_getCachedContext(scaler, w, h, format, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                          nullptr, nullptr);
            holder->format = AV_PIX_FMT_YUV420P;
            holder->width = w;
            holder->height = h;
            if (!scaler || av_frame_get_buffer(holder, 0) < 0 ||
                sws_scale(scaler, frame->data, frame->linesize, 0, h, holder->data, holder->linesize) != h) {
                av_frame_free(&holder);
                return false;
            }
            out.fullRange = false;
        }
        out._holder = holder;
        out._returns = returns;
        out.width = w;
        out.height = h;
        for (int i = 0; i < 3; ++i) {
            out.plane[i] = holder->data[i];
            out.stride[i] = holder->linesize[i];
        }
        return true;
    }

    // Converts the decoded sound in `frame` into the first `length` samples
    // of `out` (grown when too small, never shrunk: a buffer used before is
    // written over, not cleared first); false when it cannot.
    bool resample(std::vector<std::int16_t>& out, std::size_t& length)
    {
        length = 0;
        if ((!resampler || frame->format != resamplerFormat || frame->sample_rate != resamplerRate ||
             av_channel_layout_compare(&frame->ch_layout, &resamplerLayout) != 0) &&
            !setUpResampler(frame->ch_layout, frame->format, frame->sample_rate))
            return false;
        const int room = swr_get_out_samples(resampler, frame->nb_samples);
        if (room <= 0 || room > kSampleRate * 4)
            return false;
        const std::size_t need = static_cast<std::size_t>(room) * kChannels;
        if (out.size() < need)
            out.resize(need);
        std::uint8_t* planes[1] = {reinterpret_cast<std::uint8_t*>(out.data())};
        const int n = swr_convert(resampler, planes, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                  frame->nb_samples);
        if (n < 0)
            return false;
        length = static_cast<std::size_t>(n) * kChannels;
        return true;
    }
};

VideoViewDecoder::~VideoViewDecoder()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
    }
    _wake.notify_all();
    if (_thread.joinable())
        _thread.join();
}

void VideoViewDecoder::open(SourceKind kind, std::string source)
{
    if (_thread.joinable())
        return;
    // The libraries' own messages stay quiet: the view logs one line of its own.
    static std::once_flag s_quiet;
    // No single allocation of the libraries may pass kMaxAllocation either:
    // whatever a stream declares, nothing near its size is allocated.
    std::call_once(s_quiet, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(kMaxAllocation);
    });
    _kind = kind;
    _source = std::move(source);
    _returns = std::make_shared<VideoViewFrameReturns>();
    _spareSound.reserve(kVideoViewSpareSound);
    _thread = std::thread([this] { run(); });
}

void VideoViewDecoder::setBeforePictureHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(videoviewHookMutex());
    videoviewBeforePictureHook() = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

void VideoViewDecoder::refuse(const std::string& why)
{
    if (!_thread.joinable())
        fail(why);
}

VideoViewDecoder::Status VideoViewDecoder::status() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _status;
}

std::string VideoViewDecoder::error() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _error;
}

VideoViewDecoder::Info VideoViewDecoder::info() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _info;
}

bool VideoViewDecoder::takeFrameDue(double clock, VideoViewFrame& frame)
{
    std::lock_guard<std::mutex> lock(_mutex);
    bool found = false;
    while (!_frames.empty() && (_frames.front().time <= clock || (!found && _firstAfterSeek))) {
        _firstAfterSeek = false;
        if (found)
            ++_dropped;
        frame = std::move(_frames.front());
        _frameBytes -= frame.bytes();
        _frames.pop_front();
        found = true;
    }
    if (found)
        wakeWorkerLocked();
    return found;
}

std::size_t VideoViewDecoder::takeAudio(std::int16_t* out, std::size_t maxSamples, double& startTime)
{
    std::lock_guard<std::mutex> lock(_mutex);
    maxSamples -= maxSamples % kChannels;
    std::size_t taken = 0;
    while (taken < maxSamples && !_audio.empty()) {
        AudioChunk& chunk = _audio.front();
        if (taken == 0)
            startTime = chunk.time + static_cast<double>(chunk.offset / kChannels) / kSampleRate;
        const std::size_t n = std::min(maxSamples - taken, chunk.length - chunk.offset);
        std::memcpy(out + taken, chunk.samples.data() + chunk.offset, n * sizeof(std::int16_t));
        taken += n;
        chunk.offset += n;
        _audioSamples -= n;
        if (chunk.offset == chunk.length) {
            recycleLocked(chunk);
            _audio.pop_front();
        }
    }
    if (taken)
        wakeWorkerLocked();
    return taken;
}

void VideoViewDecoder::dropAudioBefore(double clock)
{
    std::lock_guard<std::mutex> lock(_mutex);
    bool dropped = false;
    while (!_audio.empty()) {
        AudioChunk& chunk = _audio.front();
        const double end = chunk.time + static_cast<double>(chunk.length / kChannels) / kSampleRate;
        if (end > clock)
            break;
        _audioSamples -= chunk.length - chunk.offset;
        recycleLocked(chunk);
        _audio.pop_front();
        dropped = true;
    }
    if (dropped)
        wakeWorkerLocked();
}

void VideoViewDecoder::recycleLocked(AudioChunk& chunk)
{
    if (_spareSound.size() < kVideoViewSpareSound && chunk.samples.capacity() > 0)
        _spareSound.push_back(std::move(chunk.samples));
}

bool VideoViewDecoder::drained() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _eof && !_seekPending && _frames.empty() && _audio.empty();
}

bool VideoViewDecoder::endedWithoutAPicture() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _eof && !_seekPending && _frames.empty() && !_pictureSinceSeek;
}

double VideoViewDecoder::endTime() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _endTime;
}

void VideoViewDecoder::seek(double seconds, bool hold)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!std::isfinite(seconds) || seconds < 0.0)
            seconds = 0.0;
        _seekPending = true;
        _firstAfterSeek = true;
        _seekTarget = seconds;
        ++_generation;
        _frames.clear();
        _frameBytes = 0;
        _audio.clear();
        _audioSamples = 0;
        _eof = false;
        _hold = hold;
        _pictureSinceSeek = false;
    }
    _wake.notify_all();
}

void VideoViewDecoder::go()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_hold)
            return;
        _hold = false;
    }
    _wake.notify_all();
}

bool VideoViewDecoder::waitForPictures(std::size_t count, double seconds)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _picturesWanted = std::min(std::max<std::size_t>(count, 1), kMaxFrames);
    const bool held = _pictures.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return enoughLocked(); });
    _picturesWanted = 0;
    return held;
}

bool VideoViewDecoder::enoughLocked() const
{
    // A (nearly) full queue is enough too: the worker would soon wait.
    // So is one the worker rests on: it adds none until some are taken.
    return _frames.size() >= std::max<std::size_t>(_picturesWanted, 1) || nearlyFullLocked() ||
           (_resting && !_frames.empty()) || (_hold && _pictureSinceSeek) || (_eof && !_seekPending) ||
           _status == Status::FAILED;
}

bool VideoViewDecoder::nearlyFullLocked() const
{
    if (_frames.empty())
        return false;
    if (!roomLocked())
        return true;
    const std::size_t picture = _frames.back().bytes();
    return _frames.size() + kReaderHeadroom >= kMaxFrames ||
           _frameBytes + kReaderHeadroom * picture >= kMaxQueuedFrameBytes;
}

void VideoViewDecoder::notifyWaiterLocked()
{
    if (_picturesWanted && enoughLocked())
        _pictures.notify_all();
}

std::size_t VideoViewDecoder::droppedFrames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _dropped;
}

std::size_t VideoViewDecoder::decodedFrames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _decoded;
}

bool VideoViewDecoder::mayDecodeLocked() const
{
    if (!roomLocked())
        return false;
    // A worker that found the queue full rests until half of it is taken:
    // it is woken once for several pictures, not for each.
    return !_resting || (_frames.size() <= kMaxFrames / 2 && _frameBytes <= kMaxQueuedFrameBytes / 2);
}

void VideoViewDecoder::wakeWorkerLocked()
{
    if (_resting && mayDecodeLocked())
        _wake.notify_all();
}

bool VideoViewDecoder::roomLocked() const
{
    // Sound may run further ahead (up to kMaxSoundAheadSamples) while few
    // pictures are queued: a file that stores its sound well before its
    // pictures must not hold the pictures back.
    if (_hold && _pictureSinceSeek)
        return false;
    return _frames.size() < kMaxFrames && _frameBytes < kMaxQueuedFrameBytes &&
           (_audioSamples < kMaxQueuedSamples ||
            (_frames.size() < kMaxFrames / 2 && _audioSamples < kMaxSoundAheadSamples));
}

void VideoViewDecoder::fail(const std::string& message)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _status = Status::FAILED;
        _error = message;
        notifyWaiterLocked();
    }
    _wake.notify_all();
}

bool VideoViewDecoder::pushFrame(VideoViewFrame&& frame, std::uint64_t generation)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _resting = !roomLocked();
    _wake.wait(lock, [&] { return _quit || _generation != generation || mayDecodeLocked(); });
    _resting = false;
    if (_quit || _generation != generation)
        return false;
    _frameBytes += frame.bytes();
    _frames.push_back(std::move(frame));
    _pictureSinceSeek = true;
    ++_decoded;
    // Whoever waits for pictures is woken once enough are there, not for each.
    notifyWaiterLocked();
    return true;
}

bool VideoViewDecoder::pushAudio(AudioChunk& chunk, std::uint64_t generation, std::vector<std::int16_t>& next)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _resting = !roomLocked();
    _wake.wait(lock, [&] { return _quit || _generation != generation || mayDecodeLocked(); });
    _resting = false;
    if (_quit || _generation != generation) {
        // Stale sound: its buffer is filled again.
        next = std::move(chunk.samples);
        return false;
    }
    _audioSamples += chunk.length - chunk.offset;
    _audio.push_back(std::move(chunk));
    // The next sound goes into a buffer taken before (or a new one).
    if (!_spareSound.empty()) {
        next = std::move(_spareSound.back());
        _spareSound.pop_back();
    } else {
        next = std::vector<std::int16_t>();
    }
    notifyWaiterLocked();
    return true;
}

void VideoViewDecoder::run()
{
    Worker w;
    w.quit = &_quit;
    w.returns = _returns;
    const std::string problem = w.open(_kind, _source);
    if (!problem.empty()) {
        fail(problem);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _info = w.describe();
        _status = Status::READY;
    }

    std::uint64_t generation = 0;
    double skipBefore = 0.0;
    bool flushing = false; // the end of the file was read; the decoders are being drained
    bool pictureSeen = false;
    VideoViewFrame picture;
    std::vector<std::int16_t> sound;

    // Everything the decoder `context` of `stream` has ready; false when the
    // worker must go back to the top (quit, seek, or a failure reported).
    auto drain = [&](AVCodecContext* context, int stream) {
        for (;;) {
            const int rc = avcodec_receive_frame(context, w.frame);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return ++w.errorsInARow < kVideoViewMaxErrorsInARow;
            const double t = w.seconds(w.frame->best_effort_timestamp, stream);
            bool kept = true;
            if (context == w.video) {
                const double time = t >= 0.0 ? t : w.videoEnd;
                w.videoEnd = std::max(w.videoEnd, time + w.frameDuration);
                // Pictures that end before the seek target are not shown.
                if (time + w.frameDuration > skipBefore + 1e-6) {
                    if (w.convert(picture)) {
                        videoviewBeforePicture();
                        picture.time = time;
                        pictureSeen = true;
                        w.errorsInARow = 0;
                        kept = pushFrame(std::move(picture), generation);
                        // A stale picture goes back to the decoder.
                        picture = VideoViewFrame();
                    } else {
                        ++w.errorsInARow;
                    }
                }
            } else if (std::size_t length = 0; w.resample(sound, length) && length > 0) {
                const double time = t >= 0.0 ? t : w.audioEnd;
                const double seconds = static_cast<double>(length / kChannels) / kSampleRate;
                w.audioEnd = std::max(w.audioEnd, time + seconds);
                AudioChunk chunk;
                chunk.time = time;
                chunk.samples = std::move(sound);
                chunk.length = length;
                // Sound before the seek target is cut off (taken as played).
                if (time < skipBefore)
                    chunk.offset =
                        std::min(static_cast<std::size_t>((skipBefore - time) * kSampleRate) * kChannels, length);
                if (chunk.offset < chunk.length)
                    kept = pushAudio(chunk, generation, sound);
                else
                    sound = std::move(chunk.samples);
            }
            av_frame_unref(w.frame);
            if (!kept || w.errorsInARow >= kVideoViewMaxErrorsInARow)
                return kept;
        }
    };

    while (!_quit) {
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _resting = !roomLocked();
            _wake.wait(lock, [&] { return _quit || _seekPending || (!_eof && mayDecodeLocked()); });
            _resting = false;
            if (_quit)
                break;
            if (_seekPending) {
                _seekPending = false;
                generation = _generation;
                skipBefore = _seekTarget;
                lock.unlock();
                w.seekTo(skipBefore);
                w.videoEnd = 0.0;
                w.audioEnd = 0.0;
                flushing = false;
                continue;
            }
            generation = _generation;
        }
        if (flushing) {
            // The end: empty both decoders, then say where the stream ends.
            avcodec_send_packet(w.video, nullptr);
            drain(w.video, w.videoStream);
            if (w.audio) {
                avcodec_send_packet(w.audio, nullptr);
                drain(w.audio, w.audioStream);
            }
            flushing = false;
            std::lock_guard<std::mutex> lock(_mutex);
            if (_generation != generation)
                continue;
            if (!pictureSeen && _status != Status::FAILED) {
                _status = Status::FAILED;
                _error = "no picture could be decoded";
            }
            _eof = true;
            _endTime = std::max(w.videoEnd, w.audioEnd);
            notifyWaiterLocked();
            continue;
        }
        w.armDeadline();
        const int rc = av_read_frame(w.format, w.packet);
        if (rc < 0) {
            if (_quit)
                break;
            if (rc != AVERROR_EOF && w.network && !pictureSeen) {
                fail("reading failed (" + videoviewErrorText(rc) + ")");
                return;
            }
            // The end of the file, or as much of it as could be read.
            flushing = true;
            continue;
        }
        bool ok = true;
        AVCodecContext* context = w.packet->stream_index == w.videoStream   ? w.video
                                  : w.packet->stream_index == w.audioStream ? w.audio
                                                                            : nullptr;
        if (context == w.video) {
            // A picture the headers declare out of bounds is never decoded:
            // before the first picture the source fails, later the stream ends there.
            const std::string oversized = w.oversizedHeaders(w.packet);
            if (!oversized.empty()) {
                av_packet_unref(w.packet);
                if (!pictureSeen) {
                    fail(oversized);
                    return;
                }
                flushing = true;
                continue;
            }
        }
        if (context) {
            const int sent = avcodec_send_packet(context, w.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN))
                ++w.errorsInARow;
            ok = drain(context, w.packet->stream_index);
        }
        av_packet_unref(w.packet);
        if (w.errorsInARow >= kVideoViewMaxErrorsInARow) {
            if (!pictureSeen) {
                fail("the stream does not decode");
                return;
            }
            flushing = true;
        }
        (void)ok;
    }
}

std::size_t VideoViewDecoder::decodeAll(const std::uint8_t* data, std::size_t size, std::size_t maxFrames,
                                        std::string& error)
{
    VideoViewDecoder decoder;
    decoder.open(SourceKind::MEMORY, std::string(reinterpret_cast<const char*>(data), size));
    VideoViewFrame frame;
    std::vector<std::int16_t> sound(4096);
    double start = 0.0;
    bool seeked = false;
    for (;;) {
        const Status status = decoder.status();
        if (status == Status::FAILED) {
            error = decoder.error();
            return decoder.decodedFrames();
        }
        if (decoder.takeFrameDue(std::numeric_limits<double>::max(), frame)) {
            if (!frame.hasPlanes() || frame.stride[0] < frame.width || frame.stride[1] < frame.chromaWidth() ||
                frame.stride[2] < frame.chromaWidth()) {
                error = "picture of the wrong size";
                return decoder.decodedFrames();
            }
            // The last byte of each plane, as the upload reads it: a plane
            // shorter than its rows say shows up under the memory checks.
            volatile std::uint8_t last = 0;
            for (int i = 0; i < 3; ++i) {
                const std::size_t rows = static_cast<std::size_t>(i == 0 ? frame.height : frame.chromaHeight());
                last = last ^ frame.plane[i][static_cast<std::size_t>(frame.stride[i]) * (rows - 1) +
                                             static_cast<std::size_t>(frame.stride[i] - 1)];
            }
            (void)last;
        }
        while (decoder.takeAudio(sound.data(), sound.size(), start) > 0) {
        }
        if (decoder.decodedFrames() >= maxFrames)
            return decoder.decodedFrames();
        if (status == Status::READY && decoder.drained()) {
            if (seeked)
                return decoder.decodedFrames();
            // Once more from the middle: seeking reads the index again.
            seeked = true;
            decoder.seek(decoder.info().duration / 2.0);
            continue;
        }
        decoder.waitForPictures(1, 0.001);
    }
}

} // namespace e2d
