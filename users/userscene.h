/*
 * What the passcode and privacy screens share: the few controls they all
 * draw the same way (labels, one-line text fields in the native overlay,
 * and buttons that are flat in the modern theme and the theme's list-button
 * picture in the others) and the removal of their text fields.
 *
 * Text fields are views of the native overlay, not of the screen's group,
 * so removing the screen's view leaves them standing; every screen of this
 * folder removes its fields when it is removed.
 */
#pragma once

#include "app/scene.h"
#include "platform/native/textfield.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace users {

class UserScene : public app::Scene {
  public:
    ~UserScene() override;
    // A resume that the lock takes over removes the text fields first: the
    // lock screen replaces this screen without its ways out.
    void onSystemEvent(const platform::Event& event) override;

  protected:
    // A label in the screen's text colour, left-aligned at x (right-aligned
    // at the mirrored place in right-to-left languages), centred on y.
    platform::TextPtr add_label(platform::Group& view, const std::string& text, double x, double y,
                                double size = 28);
    // The label of a field: centred 25 units above the field's top, and
    // ending above it.
    platform::TextPtr add_field_label(platform::Group& view, const std::string& text, double x,
                                      double field_top);
    // A one-line text field with its top-left corner at (left, top), kept
    // for removal with the screen.
    platform::native::TextFieldPtr add_field(double left, double top, double width, double height);
    // A button centred on (cx, cy): a flat rectangle in the confirm colours
    // in the modern theme, the theme's list-button picture in the others.
    // The release runs when a touch ends on it. The group holds the face
    // and the label, so dimming the group dims both.
    platform::GroupPtr add_button(platform::Group& view, const std::string& text, double cx, double cy,
                                  double width, double height, std::function<void()> on_release,
                                  const std::string& name);
    // The text colour of labels on the page.
    platform::Rgba text_colour() const;

    // Takes the keyboard away.
    static void hide_keyboard();
    // Removes the text fields (and the keyboard with them).
    void remove_fields();
    void on_remove(app::RemoveReason reason) override;

  private:
    std::vector<platform::native::TextFieldPtr> m_fields;
};

} // namespace users
