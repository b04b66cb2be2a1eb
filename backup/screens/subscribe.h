/*
 * The e-mail subscription screen `pelun-subscribe`: the screen form of the
 * e-mail pop-up. The user enters an address, may switch on the automatic
 * backup to the app's server with it, and confirms; the address is then
 * subscribed to the newsletter on the app's server. Unlike the pop-up the
 * automatic backup is set up only after the subscription succeeded, and no
 * backup is uploaded here (the first one comes at the next due time).
 *
 * The settings hub and the calendar's subscription button open it; the way
 * back leads to the screen before it (to the calendar when that was the
 * settings hub), a successful subscription to the screen before it (the
 * settings hub included).
 */
#pragma once

#include "backup/screens/backup_scene.h"
#include "platform/native/textfield.h"

#include <string>

namespace backup::screens {

class SubscribeScene : public BackupScene {
  public:
    // The controls, as a touch that ends on them runs them.
    void switch_pressed();
    void confirm_pressed();
    void backBtnRelease() override;

    bool onKeyEvent(const platform::Event& event) override;

    // What the tests look at.
    platform::native::TextFieldPtr email_field() const { return m_email; }
    bool switch_on() const { return m_switch_on; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override { return "graphics/theme50/list_pref_about.png"; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void subscribe(const std::string& address);
    void leave_after_success();

    platform::native::TextFieldPtr m_email;
    platform::GroupPtr m_switch;
    bool m_switch_on = false;
    bool m_left = false;
};

} // namespace backup::screens
