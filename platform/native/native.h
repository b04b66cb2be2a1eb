/*
 * The native services of the platform: alerts, the activity indicator,
 * opening URLs, sounds and the keyboard. The widgets have headers of their
 * own (textfield.h, picker.h, webview.h, mail.h); this header also holds the
 * few calls that the backends make into the native layer.
 *
 * Alerts. showAlert queues a modal dialog with a title, a message and one to
 * three buttons. Only the oldest alert of the queue is shown; the next one
 * appears when it is answered. The listener gets one "completion" event
 * with action "clicked" and index (1-based), or action "cancelled" when the
 * alert was cancelled by cancelAlert or by the Android back key. Alerts live
 * in the native overlay, above every scene, so a scene change does not take
 * them away.
 */
#pragma once

#include "platform/display/display.h"
#include "platform/runtime/event.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::native {

// Registers the driver commands of the native layer (alert, type, navigate,
// expect alert, print alerts, print mails) with the headless driver.
// Calling it again is harmless.
void install();

// ---- Alerts ---------------------------------------------------------------

using AlertId = std::uint64_t;

// Queues an alert. An empty button list gives one "OK" button; more than
// three buttons keep the first three, as phones show no more.
AlertId showAlert(const std::string& title, const std::string& message,
                  const std::vector<std::string>& buttons, Listener listener = {});
// Cancels a queued or shown alert; its listener gets action "cancelled".
// False when no such alert is queued (already answered, or never made).
bool cancelAlert(AlertId id);

struct AlertInfo {
    AlertId id = 0;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
};
// The queue, the shown alert first.
std::vector<AlertInfo> alerts();
// Answers the shown alert as if button index (1-based) was pressed. False
// when no alert is shown or the index names no button.
bool answerAlert(int index);
// Cancels the shown alert (the back key). False when none is shown.
bool cancelShownAlert();

// ---- Activity indicator ---------------------------------------------------

enum class Indicator { off, on };
// While on, a spinner shows over the screen and every touch is swallowed.
void setActivityIndicator(Indicator state);
bool activityIndicatorOn();

// ---- Open URL and sounds --------------------------------------------------

// Records the URL. In the desktop window (the real clock), http, https and
// mailto URLs are handed to the desktop with xdg-open, started without a
// shell; every other scheme is only recorded. The headless app records
// every URL and hands a mailto link to the outbox, as the mail composer
// writes its messages (see mail.h). Returns false for an empty URL.
bool openURL(const std::string& url);
const std::vector<std::string>& openedURLs();

// Sounds are recorded (the name of the file as the app gave it) and, when a
// backend installed a player (the desktop window does), played.
void playSound(const std::string& file, Folder folder = Folder::Resource);
const std::vector<std::string>& playedSounds();
// The player gets the full path of the sound file.
using SoundPlayer = std::function<void(const std::string& path)>;
void set_sound_player(SoundPlayer player);

// Forgets the recorded URLs and sounds, the alert queue and the native
// views (used between test runs, beside Display::reset).
void reset();

// ---- Calls the backends make ------------------------------------------------

// A key of the device before the runtime dispatches it: true when the
// native layer took it (the back key while an alert is open, the keys of a
// text field that has the keyboard focus), so that no scene sees it.
bool intercept_key(const std::string& key_name, const std::string& phase);

// Text typed at the keyboard of the desktop window (SDL text input), as
// UTF-8. It goes to the text field that has the keyboard focus. False when
// none has it.
bool text_input(const std::string& utf8);
// An editing key of the desktop keyboard: "deleteBack" (backspace),
// "enter" (return) or "escape" (drops the keyboard focus). False when no
// text field has the focus or the key means nothing to it.
bool key_input(const std::string& key_name);
// True while a text field or text box has the keyboard focus, so that the
// window can start and stop its text input.
bool keyboard_wanted();

} // namespace platform::native
