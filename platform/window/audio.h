/*
 * Sound in the desktop window: the app's sound files (MP3, and WAV) are
 * decoded and queued on one SDL audio device. Sounds overlap by mixing into
 * what is still queued, as short effects on the phone do.
 */
#pragma once

namespace platform {

// Opens the audio device and installs the player of the native layer. When
// no audio device can be opened, sounds stay recorded only.
void start_window_audio();
void stop_window_audio();

} // namespace platform
