/*
 * The passcode lock `pelun-getpassword`. When a passcode "!pw!" is set it
 * stands between the start of the app, or the return to it, and the month
 * calendar: the start-up shows it instead of the calendar and every screen
 * changes to it on a resume that the passcode rule takes over. Nothing of
 * the diary shows until the passcode is typed or the fingerprint login
 * succeeds; then the app goes on at the calendar, whatever screen was left.
 *
 * The screen reads "!pw!", the recovery address "!empw!" and the
 * fingerprint switch "!tchID!" and stores nothing of them. It handles no
 * system event, no key and no size change: a return to the app leaves it as
 * it was, with whatever was typed.
 *
 * A forgotten passcode can be mailed to the recovery address: the envelope
 * in the title bar (only while an address is stored) asks the app's server
 * to send it. Wrong passcodes are counted (passcode_wait.h): after five in
 * a row each further try waits, in the app's running time and across
 * starts, and the screen shows how long.
 */
#pragma once

#include "users/userscene.h"

#include <string>

namespace users {

class GetPasswordScene : public UserScene {
  public:
    // The login button: compares the typed text with "!pw!".
    void login();
    // The recovery control: asks the server to mail the passcode.
    void recover();
    // After an unlock: the calendar, 1 ms later.
    void backBtnRelease() override;
    bool onKeyEvent(const platform::Event&) override { return false; }
    void onSystemEvent(const platform::Event&) override {}

    const platform::native::TextFieldPtr& field() const { return m_field; }
    // The wait text under the login button, or null while no wait runs.
    const platform::TextPtr& wait_text() const { return m_wait_text; }

    // The recovery request's address for an address and a passcode.
    static std::string recovery_url(const std::string& base, const std::string& email,
                                    const std::string& passcode);

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    bool rebuilds_on_resize() const override { return false; }

  private:
    void add_title(platform::Group& view);
    void start_fingerprint();
    void focus_field();
    // Shows the wait that is running (or none) and ticks it down.
    void show_wait();

    platform::native::TextFieldPtr m_field;
    platform::GroupPtr m_login;
    platform::TextPtr m_wait_text;
    bool m_left = false;
};

} // namespace users
