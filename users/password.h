/*
 * The passcode settings `pelun-password`: sets or clears the passcode of
 * the lock screen together with the recovery address to which a forgotten
 * passcode is mailed, and switches fingerprint login on or off where the
 * device offers it. All three are device-wide preferences ("!pw!", "!empw!",
 * "!tchID!"): one lock guards every user of the device. The stored passcode
 * is never shown; saving with the passcode field empty switches the lock
 * off, and a passcode is only taken with a valid address typed twice.
 *
 * The settings hub opens the screen and the screen returns there. It
 * ignores size changes, so nothing typed is lost.
 */
#pragma once

#include "core/scenes.h"
#include "users/userscene.h"

namespace users {

class PasswordScene : public UserScene {
  public:
    // The save button.
    void save();
    // The fingerprint switch.
    void toggle_touch();

    const platform::native::TextFieldPtr& passcode_field() const { return m_passcode; }
    const platform::native::TextFieldPtr& email_field() const { return m_email; }
    const platform::native::TextFieldPtr& repeat_field() const { return m_repeat; }
    // The fingerprint switch, or null where the device offers no fingerprint login.
    const platform::ImagePtr& touch_switch() const { return m_switch; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    bool rebuilds_on_resize() const override { return false; }

  private:
    void paint_switch();

    platform::native::TextFieldPtr m_passcode, m_email, m_repeat;
    platform::ImagePtr m_switch;
    double m_switch_y = 0;
};

} // namespace users
