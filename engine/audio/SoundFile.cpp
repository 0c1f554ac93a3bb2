#include "audio/SoundFile.h"

#include "base/Log.h"
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace e2d {

SoundFile::~SoundFile()
{
    close();
}

void SoundFile::close()
{
    if (_file) {
        sf_close(_file);
        _file = nullptr;
    }
    _format = DataFormat();
    _frames = 0;
    _bytesPerSample = 0;
}

long SoundFile::open(const std::string& path)
{
    close();
    _path = path;
    SF_INFO info{};
    // Opened here rather than by the library, which would wait for good on a
    // FIFO: only a regular file reaches the decoder.
    RegularFile source = RegularFile::open(path, RegularFile::kNoSizeLimit);
    if (!source.isOpen()) {
        log("SoundFile: %s", source.failureLine(path).c_str());
        return -1;
    }
    // The library closes the descriptor it is given when it fails to open
    // the file, even when asked not to, so it gets a copy of its own: the
    // file's descriptor is closed once, by its owner, and a number that
    // another thread was given meanwhile is never closed under it.
    const int libraryFd = ::fcntl(source.fd(), F_DUPFD_CLOEXEC, 0);
    if (libraryFd < 0) {
        log("SoundFile: refused %s: %s", path.c_str(), std::strerror(errno));
        return -1;
    }
    SNDFILE* file = sf_open_fd(libraryFd, SFM_READ, &info, SF_TRUE);
    if (!file) {
        long status = sf_error(nullptr);
        log("SoundFile: refused %s: %s", path.c_str(), sf_strerror(nullptr));
        return status != 0 ? status : -1;
    }
    const char* problem = nullptr;
    if (info.channels <= 0 || unsigned(info.channels) > MAX_CHANNELS)
        problem = "channel count out of range";
    else if (info.samplerate <= 0 || info.samplerate > MAX_SAMPLE_RATE)
        problem = "sample rate out of range";
    else if (info.frames < 0 || info.frames > MAX_FRAMES)
        problem = "frame count out of range";
    if (problem) {
        log("SoundFile: refused %s: %s", path.c_str(), problem);
        sf_close(file);
        return -1;
    }
    _file = file;
    _frames = info.frames;
    _format.sampleRate = info.samplerate;
    _format.channelsPerFrame = unsigned(info.channels);

    const int type = info.format & SF_FORMAT_TYPEMASK;
    const int sub = info.format & SF_FORMAT_SUBMASK;
    const int endian = info.format & SF_FORMAT_ENDMASK;
    switch (sub) {
    case SF_FORMAT_PCM_U8:
        _format.unsignedSamples = true;
        [[fallthrough]];
    case SF_FORMAT_PCM_S8:
        _bytesPerSample = 1;
        break;
    case SF_FORMAT_PCM_16:
        _bytesPerSample = 2;
        break;
    case SF_FORMAT_PCM_24:
        _bytesPerSample = 3;
        break;
    case SF_FORMAT_PCM_32:
        _bytesPerSample = 4;
        break;
    case SF_FORMAT_FLOAT:
        _bytesPerSample = 4;
        _format.floatingPoint = true;
        break;
    case SF_FORMAT_DOUBLE:
        _bytesPerSample = 8;
        _format.floatingPoint = true;
        break;
    default:
        _bytesPerSample = 0;
        break;
    }
    // Raw sample bytes only make sense for containers that store them plainly.
    const bool plainContainer = type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX || type == SF_FORMAT_AIFF ||
                                type == SF_FORMAT_CAF || type == SF_FORMAT_RF64 || type == SF_FORMAT_W64;
    _format.linearPCM = plainContainer && _bytesPerSample > 0;
    _format.bitsPerChannel = unsigned(_bytesPerSample * 8);
    // AIFF and CAF store big-endian samples unless the file says otherwise;
    // WAV is little-endian unless it is the RIFX form.
    if (endian == SF_ENDIAN_BIG)
        _format.bigEndian = true;
    else if (endian == SF_ENDIAN_FILE && (type == SF_FORMAT_AIFF || type == SF_FORMAT_CAF))
        _format.bigEndian = _bytesPerSample > 1;
    if (type == SF_FORMAT_WAV && endian == SF_ENDIAN_FILE) {
        // RIFX files report the file's own order; ask which one it is.
        _format.bigEndian = sf_command(file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE && _bytesPerSample > 1;
    }
    return 0;
}

long SoundFile::readFrames16(uint32_t frames, int16_t* out)
{
    if (!_file || !out)
        return -1;
    sf_count_t got = sf_readf_short(_file, out, sf_count_t(frames));
    if (got < 0 || got > sf_count_t(frames))
        return -1;
    if (got == 0 && sf_error(_file) != SF_ERR_NO_ERROR) {
        log("SoundFile: read error in %s: %s", _path.c_str(), sf_strerror(_file));
        return -1;
    }
    return long(got);
}

bool SoundFile::seekFrame(int64_t frame)
{
    if (!_file || frame < 0 || frame > _frames)
        return false;
    return sf_seek(_file, sf_count_t(frame), SEEK_SET) == sf_count_t(frame);
}

uint64_t SoundFile::audioDataByteCount() const
{
    if (!_file || !_format.linearPCM)
        return 0;
    return uint64_t(_frames) * _format.channelsPerFrame * unsigned(_bytesPerSample);
}

long SoundFile::readBytes(uint64_t count, void* out)
{
    if (!_file || !out || !_format.linearPCM)
        return -1;
    if (count > uint64_t(MAX_FRAMES) * 8)
        return -1;
    sf_count_t got = sf_read_raw(_file, out, sf_count_t(count));
    if (got < 0)
        return -1;
    return long(got);
}

} // namespace e2d
