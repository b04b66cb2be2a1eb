/*
 * The controls that the backup screens draw alike in the flat modern theme
 * and the classic themes: action buttons, labels, on/off switches and text
 * fields.
 */
#pragma once

#include "platform/display/display.h"
#include "platform/native/picker.h"
#include "platform/native/textfield.h"
#include "ui/picker.h"

#include <functional>
#include <string>

namespace backup::screens {

// A button of the backup screens: in the modern theme a flat rectangle in
// the confirm colours, in the classic themes the theme's list-button
// picture; the label centred (a line break makes two lines), an optional
// icon at its left. Centred at (x, y); a touch that ends on it runs action.
struct ButtonLook {
    double width = 560;
    double height = 100;
    double font_size = 34;
    std::string icon; // resource image, drawn at the left edge
};
platform::GroupPtr action_button(platform::Group& parent, const std::string& label, double x, double y,
                                 const ButtonLook& look, std::function<void()> action);

// Gives an action button another label.
void set_button_label(platform::Group& button, const std::string& label);

// A text in the screen's list-text colour; anchor 0 left, 0.5 centre, 1 right.
platform::TextPtr add_text(platform::Group& parent, const std::string& text, double x, double y,
                           double font_size, double anchor_x = 0, double width = 0, bool bold = false);

// The switch of the theme, on or off, centred at (x, y): a group holding
// the switch picture. set_switch shows the other picture.
platform::GroupPtr add_switch(platform::Group& parent, bool on, double x, double y);
void set_switch(platform::Group& button, bool on);
// The file name of the switch picture.
std::string switch_image(bool on);

// The interval wheel of the automatic backup screens is the kit's picker
// or the native wheel, whichever the screen made: wheel_row reads its
// chosen row (0 while neither is made), pick_wheel_row chooses one.
int wheel_row(const ui::newPicker::Made& wheel, const platform::native::PickerWheelPtr& native);
void pick_wheel_row(const ui::newPicker::Made& wheel, const platform::native::PickerWheelPtr& native,
                    int row);

// How a field's first text is sized: at the given size (a longer text
// keeps its end in view, as the phone scrolls to the caret), or smaller
// until the whole of it shows, for a text the user must copy down in full
// (a Backup-ID).
enum class FieldFit { scroll, whole };
// A one-line text field at (left, top) in content units, with the text and
// the default keyboard.
platform::native::TextFieldPtr add_field(double left, double top, double width, double height,
                                         const std::string& text, double font_size,
                                         FieldFit fit = FieldFit::scroll);
// Removes a field from the screen and forgets it.
void drop_field(platform::native::TextFieldPtr& field);

// The text of the active language for a key, or the wording given when the
// language has none for it.
std::string text_or(const char* key, const char* wording);

// What a failed file operation met, for the user: the system's words after
// the file's name ("No space left on device"), or the whole message when it
// names no file.
std::string failure_reason(const std::string& message);

// The alert after a refused newsletter subscription.
void subscription_refused_alert();

// A touch handler that acts when a touch ends on the object and swallows
// every phase of the touches it gets.
void on_release(platform::DisplayObject& object, std::function<void()> action);

} // namespace backup::screens
