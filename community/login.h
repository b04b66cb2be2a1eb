/*
 * The sign-in screen `pelun-login`: signs the user in to the community
 * with e-mail and password, or registers a new community account with
 * e-mail, nickname and password behind the community consent. A completed
 * sign-in leads to the community screen (the account client opens it), a
 * completed registration and the ways back to the month calendar. The
 * fields are filled with the stored account, so a failed attempt can be
 * tried again as it stands.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "platform/native/textfield.h"

#include <string>
#include <string_view>

namespace community {

// The e-mail test of the community screens: somewhere in the text a run of
// letters, digits, ".", "%", "+" or "-", an "@", another such run, a "."
// and two to four letters or digits (ASCII).
bool passes_community_email_test(std::string_view text);
// ASCII letters to lower case; every other byte stays.
std::string ascii_lower(std::string_view text);

class LoginScene : public app::Scene {
  public:
    enum class Mode { sign_in, register_account };

    // The native fields lie outside the view: a screen that the scene
    // manager drops without its ways out takes them along.
    ~LoginScene() override;

    Mode mode() const { return m_mode; }
    platform::native::TextFieldPtr email_field() const { return m_email; }
    platform::native::TextFieldPtr nickname_field() const { return m_nickname; }
    platform::native::TextFieldPtr password_field() const { return m_password; }
    platform::native::TextFieldPtr repeat_field() const { return m_repeat; }
    platform::GroupPtr upper_button() const { return m_upper; }
    platform::GroupPtr lower_button() const { return m_lower; }
    platform::TextPtr hint() const { return m_hint; }

    // The controls, as their touches call them.
    void upper_pressed();
    void lower_pressed();
    void link_pressed();

    void backBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override { return "graphics/theme50/communitybutton_only.png"; }
    double title_icon_width() const override { return 2.5; }
    std::string parent_scene() const override { return core::scenes::pelun; }
    void on_remove(app::RemoveReason reason) override;
    // A rotation keeps the screen and what was typed.
    bool rebuilds_on_resize() const override { return false; }

  private:
    platform::native::TextFieldPtr add_field(const std::string& placeholder, bool secure);
    void set_mode(Mode mode);
    void layout();
    void sign_in();
    void register_account();
    void send_registration();
    void leave_to_calendar();
    // The check failed: an alert with that title.
    void refuse(const std::string& title_key);
    void show_fields(bool shown);
    void remove_fields();

    Mode m_mode = Mode::sign_in;
    platform::native::TextFieldPtr m_email, m_nickname, m_password, m_repeat;
    platform::TextPtr m_hint;
    platform::GroupPtr m_upper, m_lower;
    platform::TextPtr m_link;
    platform::ShapePtr m_underline;
    double m_field_h = 70;
};

} // namespace community
