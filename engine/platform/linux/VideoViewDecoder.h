#pragma once
// The video player view's decoder: one source (a file, an http(s) URL or
// bytes in memory) demuxed and decoded on a worker thread of its own. Video
// frames come out as Y, U and V planes (4:2:0, 8 bits; the colours are made
// where the picture is drawn) with their presentation time,
// sound as interleaved signed 16-bit stereo at kSampleRate, both into small
// bounded queues the main thread drains; the worker waits while they are
// full. Seeking flushes both queues and drops what the worker decoded for
// the old position.
//
// Outside bytes: the picture size, the queues and the time spent waiting on
// a network source are bounded; a source that cannot be opened, is no
// video, is cut short before its first picture or needs a codec we lack
// ends in FAILED with a message. Everything but the constructor and the
// destructor may be called from any one thread (the main thread in the
// view); the worker only ever shares what the mutex guards.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct AVFrame;

namespace e2d {

// Where pictures let go of on the main thread go back to the decoder's
// worker, which hands their planes back to the decoder on its own thread and
// keeps the frames to hold its next pictures: the memory of a picture is
// taken and given back by one thread, never by two at once. Shared by the
// decoder and the pictures it handed out (which may outlive it).
struct VideoViewFrameReturns;

// A decoded picture as three 8-bit planes: Y at the picture's size, U and V
// at half its width and height (rounded up). Rows run top to bottom,
// stride[i] bytes apart (never fewer than the plane's width). The planes are
// the decoder's own buffers, held by reference, not copied; they go back to
// the decoder when the picture is released or replaced. Move only.
struct VideoViewFrame {
    double time = 0.0; // seconds from the start of the stream
    int width = 0;
    int height = 0;
    // Y and UV span the whole 0-255 range (instead of 16-235 and 16-240).
    bool fullRange = false;
    // The colours are made with the high-definition matrix (instead of the
    // standard-definition one).
    bool highDefinition = false;
    const std::uint8_t* plane[3] = {};
    int stride[3] = {};

    VideoViewFrame() = default;
    ~VideoViewFrame() { release(); }
    VideoViewFrame(VideoViewFrame&& other) noexcept { swap(other); }
    VideoViewFrame& operator=(VideoViewFrame&& other) noexcept
    {
        if (this != &other) {
            release();
            swap(other);
        }
        return *this;
    }
    VideoViewFrame(const VideoViewFrame&) = delete;
    VideoViewFrame& operator=(const VideoViewFrame&) = delete;

    bool hasPlanes() const { return plane[0] != nullptr; }
    // Rows of the U and V planes.
    int chromaHeight() const { return (height + 1) / 2; }
    int chromaWidth() const { return (width + 1) / 2; }
    // Bytes the three planes take.
    std::size_t bytes() const;
    // Lets the planes go (the size and the time stay).
    void release();
    void swap(VideoViewFrame& other) noexcept;

private:
    friend class VideoViewDecoder;
    // The decoded frame that owns the planes.
    AVFrame* _holder = nullptr;
    // Where _holder goes when released (null: it is freed there and then).
    std::shared_ptr<VideoViewFrameReturns> _returns;
};

class VideoViewDecoder {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kMaxSide = 4096;
    // Bytes of decoded pictures the queue may hold (and at most kMaxFrames of them).
    static constexpr std::size_t kMaxQueuedFrameBytes = 32u << 20;
    static constexpr std::size_t kMaxFrames = 8;
    static constexpr std::size_t kMaxQueuedSamples = kSampleRate * kChannels; // one second
    static constexpr std::size_t kMaxSoundAheadSamples = 8 * kMaxQueuedSamples;
    // A network source that sends nothing for this long fails.
    static constexpr double kNetworkTimeoutSeconds = 10.0;
    // The largest block the codec libraries may allocate at once in this
    // process (set when the first decoder opens).
    static constexpr std::size_t kMaxAllocation = 128u << 20;

    enum class SourceKind { FILE, URL, MEMORY };
    enum class Status { OPENING, READY, FAILED };

    struct Info {
        double duration = 0.0; // seconds, 0 when the container does not say
        double frameDuration = 1.0 / 30.0;
        int width = 0;
        int height = 0;
        bool hasAudio = false;
    };

    VideoViewDecoder() = default;
    ~VideoViewDecoder();
    VideoViewDecoder(const VideoViewDecoder&) = delete;
    VideoViewDecoder& operator=(const VideoViewDecoder&) = delete;

    // Starts the worker on a source: FILE a path, URL an http or https URL,
    // MEMORY the bytes themselves. Once per decoder.
    void open(SourceKind kind, std::string source);
    // Instead of open(): a source that is not opened at all, FAILED at once
    // with `why`.
    void refuse(const std::string& why);

    Status status() const;
    std::string error() const;
    Info info() const;

    // The newest queued picture due at `clock` (time <= clock) moves into
    // `frame` (releasing the picture it held); older due ones are dropped
    // and counted. The first picture after opening or a seek (the one
    // showing at the start or the target) is always due. False when none
    // is due.
    bool takeFrameDue(double clock, VideoViewFrame& frame);
    // Up to maxSamples interleaved samples (a whole number of sample frames)
    // into `out`; `startTime` gets the stream time of the first one. 0 when
    // none are queued.
    std::size_t takeAudio(std::int16_t* out, std::size_t maxSamples, double& startTime);
    // Throws queued sound away up to `clock` (for a player without output).
    void dropAudioBefore(double clock);
    // Every packet read and decoded, and nothing left in the queues.
    bool drained() const;
    // The stream was read to its end since the last seek (or the start)
    // without a picture from there on: the seek went to or past the end.
    bool endedWithoutAPicture() const;
    // The stream time where the last picture or sound ends (valid once the
    // worker has read everything).
    double endTime() const;
    // Moves the worker to `seconds` (clamped at 0): the queues empty and the
    // next pictures and sound are those from there on. With `hold` the worker
    // stops once the first picture from there is queued (the one a player
    // resting there shows) and decodes on only after go().
    void seek(double seconds, bool hold = false);
    // Lets a worker held by seek() decode on.
    void go();
    // Blocks until `count` pictures are queued (1 to kMaxFrames), the queue
    // is nearly full (room for fewer than kReaderHeadroom more pictures by
    // count or bytes, or full by its sound), the stream has been read to its
    // end or the decoder failed, for at most `seconds`; true when one holds.
    // The worker wakes the waiter once, when that is so, so a reader that
    // waits for several pictures at a time is woken less often; and it is
    // woken while the worker still has room, so the worker decodes on while
    // the reader wakes instead of resting on a full queue.
    static constexpr std::size_t kReaderHeadroom = 2;
    bool waitForPictures(std::size_t count, double seconds);
    std::size_t droppedFrames() const;
    std::size_t decodedFrames() const;

    // Tests: a function every worker calls before it queues a picture, with
    // nothing locked (null: none); one that blocks holds the pictures back.
    static void setBeforePictureHook(std::function<void()> hook);

    // Reads and decodes a whole stream in memory on the calling thread, with
    // the same bounds and checks the worker applies (the fuzz target's entry).
    // Returns the pictures decoded; `error` says why it stopped early.
    static std::size_t decodeAll(const std::uint8_t* data, std::size_t size, std::size_t maxFrames, std::string& error);

private:
    struct Worker;
    // Sound of one decoded frame: `length` samples of `samples` (which may
    // hold more: its buffer goes round between the threads and is only ever
    // grown), `offset` of them taken.
    struct AudioChunk {
        double time = 0.0;
        std::vector<std::int16_t> samples;
        std::size_t length = 0;
        std::size_t offset = 0;
    };
    // Keeps a taken chunk's buffer for the worker's next sound (a few at most).
    void recycleLocked(AudioChunk& chunk);

    void run();
    // Called by the worker with the lock not held; false when the picture is stale.
    bool pushFrame(VideoViewFrame&& frame, std::uint64_t generation);
    // Queues `chunk` and gives `next` a buffer for the following sound.
    bool pushAudio(AudioChunk& chunk, std::uint64_t generation, std::vector<std::int16_t>& next);
    bool roomLocked() const;
    // Room, and for a resting worker enough of it (see _resting).
    bool mayDecodeLocked() const;
    // Wakes a resting worker once it may decode again.
    void wakeWorkerLocked();
    bool enoughLocked() const;
    bool nearlyFullLocked() const;
    void notifyWaiterLocked();
    void fail(const std::string& message);

    mutable std::mutex _mutex;
    // The worker waits on _wake (for room, a seek, the end); a reader waits on _pictures.
    std::condition_variable _wake;
    std::condition_variable _pictures;
    std::thread _thread;
    std::atomic<bool> _quit{false};

    // Guarded by _mutex.
    Status _status = Status::OPENING;
    std::string _error;
    Info _info;
    std::deque<VideoViewFrame> _frames;
    std::size_t _frameBytes = 0;
    // Pictures a reader waits for (0: nobody waits).
    std::size_t _picturesWanted = 0;
    // The worker waits for room: it found none, and goes on once half the
    // pictures queued then are taken.
    bool _resting = false;
    std::deque<AudioChunk> _audio;
    std::size_t _audioSamples = 0;
    // Buffers of sound taken, for the worker to fill again.
    std::vector<std::vector<std::int16_t>> _spareSound;
    bool _eof = false;
    double _endTime = 0.0;
    bool _seekPending = false;
    // Held after the first picture since the last seek (see seek()).
    bool _hold = false;
    bool _pictureSinceSeek = false;
    // The first picture after a seek is due at once (it shows the target);
    // so is the first after opening, whatever time the stream gives it: a
    // player waits for it before its clock runs.
    bool _firstAfterSeek = true;
    double _seekTarget = 0.0;
    std::uint64_t _generation = 0;
    std::size_t _dropped = 0;
    std::size_t _decoded = 0;

    SourceKind _kind = SourceKind::FILE;
    std::string _source;
    std::shared_ptr<VideoViewFrameReturns> _returns;
};

} // namespace e2d
