/*
 * Small pieces of look and behaviour that the community screens share: the
 * text factor, the button of both looks, the label colour on buttons, and
 * closing a web pop-up out of its own navigation event.
 */
#pragma once

#include "core/theme.h"
#include "platform/display/display.h"
#include "platform/native/webview.h"

#include <functional>
#include <string>

namespace community {

// The text factor of a screen: pixel height / pixel width / 1.5.
double text_factor();
// Themes 16, 18 and 19 draw white lists; their buttons take black labels.
bool white_list_theme();
platform::Rgba button_label_colour();
// The colour of plain texts on the page: the category text colour of the
// modern theme, the row text colour of the list styles (whose category
// colour is a faint shade meant for headers).
core::Colour page_text_colour();

struct ButtonLook {
    double width = 200, height = 60; // the modern look's rectangle
    double image_width_factor = 1;   // the classic look: the list button picture this much wider
    double image_height_factor = 1;  // and this much higher
    double label_size = 25;          // before the text factor
};

// A button at (x, y) (its centre): under theme 50 a rectangle in the
// confirm-button role with its label in the confirm-button text role,
// under the other themes the theme's list button picture with a white
// (black on the white-list themes) label. action runs when a touch ends on
// it; the button swallows every phase of its touches. Children: the shape
// or picture first, the label second.
platform::GroupPtr make_button(platform::Group& parent, const std::string& label, double x, double y,
                               const ButtonLook& look, std::function<void()> action);
// The label of such a button.
platform::TextPtr button_label(const platform::Group& button);

// Closes the pop-up on the next loop turn when it is still the one open
// (a navigation listener must not remove the view that is asking it).
void close_web_popup_soon(const platform::native::WebViewPtr& popup);

} // namespace community
