/*
 * The app's sounds, synthesised: a soft click for taps, a two-note chime for
 * reminders and a short silence. They are written as 16-bit mono WAV files
 * and encoded to MP3 by the build.
 */
#pragma once

#include <string>

namespace artgen {

// Writes the sound named by the file name (without extension) as WAV;
// false for an unknown name or a write error.
bool write_sound_wav(const std::string& name, const std::string& path);

} // namespace artgen
