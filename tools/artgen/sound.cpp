/*
 * Synthesis of the app's sounds (see sound.h).
 */
#include "sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace artgen {
namespace {

constexpr int rate = 44100;

// The tap: a 2.4 kHz blip and a touch of noise, gone within 40 ms.
std::vector<double> click() {
    std::vector<double> s(std::size_t(rate * 0.06));
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / rate;
        noise = noise * 1664525u + 1013904223u;
        const double n = (noise >> 8) / double(1 << 24) * 2 - 1;
        const double env = std::exp(-t * 160);
        const double attack = std::min(1.0, t * 4000);
        s[i] = attack * env * (0.32 * std::sin(2 * M_PI * 2400 * t) + 0.1 * n);
    }
    return s;
}

// One bell-like note: a few partials with their own decay.
void note(std::vector<double>& s, double start, double freq, double gain) {
    const double partials[][3] = {{1.0, 1.0, 2.2}, {2.0, 0.35, 3.5}, {3.01, 0.18, 5.0}, {4.2, 0.08, 7.0}};
    const auto first = std::size_t(start * rate);
    for (std::size_t i = first; i < s.size(); ++i) {
        const double t = double(i - first) / rate;
        const double attack = std::min(1.0, t * 300);
        double v = 0;
        for (auto& p : partials)
            v += p[1] * std::exp(-t * p[2]) * std::sin(2 * M_PI * freq * p[0] * t);
        s[i] += gain * attack * v;
    }
}

// The reminder: two rising notes, about one and a half seconds.
std::vector<double> chime() {
    std::vector<double> s(std::size_t(rate * 1.6));
    note(s, 0.0, 880.0, 0.3);
    note(s, 0.18, 1318.5, 0.28);
    // Fade the tail so that the file ends in silence.
    const std::size_t fade = rate / 5;
    for (std::size_t i = 0; i < fade; ++i)
        s[s.size() - fade + i] *= 1.0 - double(i) / fade;
    return s;
}

std::vector<double> silence() {
    return std::vector<double>(std::size_t(rate * 0.5), 0.0);
}

void put16(std::ofstream& f, std::uint16_t v) {
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    f.write(b, 2);
}
void put32(std::ofstream& f, std::uint32_t v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    f.write(b, 4);
}

} // namespace

bool write_sound_wav(const std::string& name, const std::string& path) {
    std::vector<double> s;
    if (name == "tapsound")
        s = click();
    else if (name == "alert_45")
        s = chime();
    else if (name == "silence")
        s = silence();
    else
        return false;
    std::ofstream f(path, std::ios::binary);
    if (!f)
        return false;
    const auto bytes = std::uint32_t(s.size() * 2);
    f.write("RIFF", 4);
    put32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1); // PCM
    put16(f, 1); // mono
    put32(f, rate);
    put32(f, rate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, bytes);
    for (double v : s)
        put16(f, std::uint16_t(std::int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767))));
    return bool(f);
}

} // namespace artgen
