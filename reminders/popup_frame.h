/*
 * The frame that the reminder pop-ups share: the app's dimming layer, the
 * pop-up flag `popupIsOpen`, a listener for the back and menu keys in the
 * back-key mode, and a square panel of four fifths of the screen width in
 * the middle of the screen (plain under the flat modern theme, with curved
 * corners and a grey border under the others). Each pop-up is a singleton
 * module that keeps one frame; a frame that is open builds nothing new.
 *
 * The pop-ups lie above every scene and do not go with a change of scene.
 * Their controls act at the end of a touch, on the next turn of the loop,
 * so that a control may close its own pop-up.
 */
#pragma once

#include "platform/display/display.h"

#include <functional>
#include <string>

namespace reminders {

// The look of the pop-ups and screens of this folder.
bool modern_look();
// The theme's image folder: "graphics/theme50/" under the modern look,
// else "graphics/theme0/".
std::string image_folder();
// True under the white list themes 16, 18 and 19.
bool white_list_theme();

class PopupFrame {
  public:
    ~PopupFrame();

    bool is_open() const { return m_group != nullptr; }
    // Shows the dimming layer (with a touch callback when one is given),
    // sets the pop-up flag, registers the key listener (back and menu, in
    // the simulator also "end", on release) and builds the panel. Does
    // nothing and returns false when the pop-up is open already.
    bool open(const std::string& name, std::function<void()> on_key, std::function<void()> on_dimming = {});
    // Removes the key listener, the dimming layer and the panel; the pop-up
    // flag clears 250 ms later. Closed, it changes nothing (the dimming and
    // the flag may be another pop-up's).
    void close();

    platform::Group* group() const { return m_group.get(); }
    const platform::GroupPtr& group_ptr() const { return m_group; }
    // The panel's box on the design canvas.
    double left() const { return m_left; }
    double top() const { return m_top; }
    double size() const { return m_size; }
    double centre_x() const { return m_left + m_size / 2; }

  private:
    platform::GroupPtr m_group;
    platform::ListenerId m_keys = 0;
    double m_left = 0, m_top = 0, m_size = 0;
};

// Runs fn at the end of a touch on obj, on the next turn of the loop.
void on_release(platform::DisplayObject& obj, std::function<void()> fn);

// A text with its top-left corner at (left, top), wrapped in width when one is given.
platform::TextPtr add_text(platform::Group& group, const std::string& text, double left, double top,
                           double width, double size, const platform::Rgba& colour,
                           platform::TextAlign align = platform::TextAlign::left, bool bold = false);

// The pop-ups' wide button with its label centred: a flat rectangle in the
// confirm-button colour under the modern look, else the theme's plain
// button picture stretched to the size.
platform::GroupPtr add_wide_button(platform::Group& group, const std::string& label, double centre_x,
                                   double centre_y, double width, double height, double text_size,
                                   std::function<void()> fn, const std::string& name);

// The close cross at the top right of a panel.
platform::ObjectPtr add_close_button(platform::Group& group, double x, double y, std::function<void()> fn);

// The switch picture of a reminder kind: on or off, from the theme's folder.
std::string switch_image(bool on);
// A switch or check box picture in a group; the flat pictures of the modern
// look are tinted with the colour of an item that is on or off.
platform::ImagePtr add_switch(platform::Group& group, const std::string& file, bool on, double width,
                              double height);

} // namespace reminders
