/*
 * Decoding with libmpg123 (MP3) or SDL (WAV) into 16-bit stereo at 44.1 kHz,
 * then mixing into the SDL audio queue. Decoded sounds are cached by path:
 * the app plays the same tap sound again and again.
 */
#include "platform/window/audio.h"

#include "platform/native/native.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace {

// Turns a sound file's path into queued audio. The player installed by start_window_audio calls
// play, which takes the samples from the cache or decodes them by file suffix, then adds them to
// whatever the device has not yet played. Both decoders must deliver the rate and channel count
// set here, because the device is opened with the same values and mixing adds sample to sample
// without converting.
constexpr int k_rate = 44100;
constexpr int k_channels = 2;

using Samples = std::vector<std::int16_t>;

struct Mpg123Handle {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

bool decode_mp3(const std::string& path, Samples& out) {
    // The library is initialised once, on the first MP3; a failure is remembered, so later MP3s
    // are refused at once.
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised)
        return false;
    int err = 0;
    std::unique_ptr<mpg123_handle, Mpg123Handle> h(mpg123_new(nullptr, &err));
    if (!h)
        return false;
    mpg123_param(h.get(), MPG123_FORCE_RATE, k_rate, 0);
    mpg123_param(h.get(), MPG123_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0);
    // Clearing the accepted formats first leaves the one set next as the only possible output,
    // which the cast to 16-bit samples below relies on.
    mpg123_format_none(h.get());
    mpg123_format(h.get(), k_rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(h.get(), path.c_str()) != MPG123_OK)
        return false;
    unsigned char buffer[16384];
    for (;;) {
        size_t done = 0;
        int rc = mpg123_read(h.get(), buffer, sizeof buffer, &done);
        const auto* samples = reinterpret_cast<const std::int16_t*>(buffer);
        // The count done is in bytes, so a full buffer of 16384 gives 8192 samples, or 4096 stereo
        // frames. It is appended before the result is checked, so data delivered with the final
        // result is kept.
        out.insert(out.end(), samples, samples + done / sizeof(std::int16_t));
        if (rc == MPG123_DONE)
            break;
        // A new-format result is normal at the start of a stream. On a real error, whatever was
        // decoded so far still counts as a sound.
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)
            return !out.empty();
        // A sound effect longer than a minute is not a sound effect.
        if (out.size() > static_cast<size_t>(k_rate * k_channels * 60))
            break;
    }
    return true;
}

bool decode_wav(const std::string& path, Samples& out) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length))
        return false;
    SDL_AudioCVT cvt;
    bool ok =
        SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, k_channels, k_rate) >= 0;
    if (ok) {
        // SDL converts in place, so the buffer must hold the largest intermediate size. For
        // example, 1000 bytes of 8-bit mono at 22050 Hz become about 8000, doubling for width,
        // channels and rate.
        std::vector<Uint8> work(static_cast<size_t>(length) * std::max(1, cvt.len_mult));
        std::copy(data, data + length, work.begin());
        cvt.len = static_cast<int>(length);
        cvt.buf = work.data();
        if (cvt.needed)
            ok = SDL_ConvertAudio(&cvt) == 0;
        else
            cvt.len_cvt = cvt.len;
        if (ok) {
            const auto* samples = reinterpret_cast<const std::int16_t*>(work.data());
            out.assign(samples, samples + cvt.len_cvt / static_cast<int>(sizeof(std::int16_t)));
        }
    }
    SDL_FreeWAV(data);
    return ok;
}

class Audio {
  public:
    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        SDL_AudioSpec want{};
        want.freq = k_rate;
        want.format = AUDIO_S16SYS;
        want.channels = k_channels;
        want.samples = 1024;
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (m_device == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // SDL opens devices paused; without this the queue would fill and nothing would sound.
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    void close() {
        if (m_device != 0) {
            SDL_CloseAudioDevice(m_device);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_device = 0;
        }
        m_cache.clear();
    }

    void play(const std::string& path) {
        const Samples* sound = load(path);
        if (!sound || sound->empty() || m_device == 0)
            return;
        // Mix with what is still queued so that quick taps overlap.
        const Uint32 queued = SDL_GetQueuedAudioSize(m_device) / sizeof(std::int16_t);
        // The longer of the two decides the length: with 3000 samples queued and a sound of 5000,
        // the first 3000 are summed and the rest is the new sound alone.
        Samples mix(std::max<size_t>(queued, sound->size()), 0);
        if (queued > 0) {
            SDL_DequeueAudio(m_device, mix.data(), queued * sizeof(std::int16_t));
        }
        for (size_t i = 0; i < sound->size(); ++i) {
            int v = mix[i] + (*sound)[i];
            // The sum is clamped because it can leave the 16-bit range: 30000 + 10000 becomes
            // 32767 instead of wrapping to a negative value.
            mix[i] = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
        }
        SDL_QueueAudio(m_device, mix.data(), static_cast<Uint32>(mix.size() * sizeof(std::int16_t)));
    }

  private:
    const Samples* load(const std::string& path) {
        auto it = m_cache.find(path);
        if (it != m_cache.end())
            return &it->second;
        Samples samples;
        const bool wav = path.size() > 4 && SDL_strcasecmp(path.c_str() + path.size() - 4, ".wav") == 0;
        if (!(wav ? decode_wav(path, samples) : decode_mp3(path, samples))) {
            std::cerr << "audio: cannot decode " << path << "\n";
            samples.clear();
        }
        // A failed decode is cached as an empty sound, so it is reported once and not retried
        // until close clears the cache. The returned pointer stays valid as the map grows.
        return &m_cache.emplace(path, std::move(samples)).first->second;
    }

    SDL_AudioDeviceID m_device = 0;
    std::map<std::string, Samples> m_cache;
};

Audio& audio() {
    static Audio a;
    return a;
}

} // namespace

void start_window_audio() {
    if (!audio().open()) {
        std::cerr << "audio: no audio device, sounds are not played\n";
        return;
    }
    native::set_sound_player([](const std::string& path) { audio().play(path); });
}

void stop_window_audio() {
    native::set_sound_player(nullptr);
    audio().close();
}

} // namespace platform
