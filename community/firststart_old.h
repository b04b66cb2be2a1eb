/*
 * The older first-start flow `pelun-firststart_old`: on a white panel over
 * the start picture it shows the help text, optionally offers to set up the
 * server-backup account with a restore, and lets the user pick a first theme
 * (in the modern look the flow sets theme 50 and goes on to the calendar).
 * It is registered but no screen opens it. Each step replaces the panel's
 * content; the steps follow each other on short timers.
 */
#pragma once

#include "app/scene.h"
#include "platform/display/display.h"
#include "platform/native/textfield.h"

#include <functional>
#include <string>
#include <string_view>

namespace community {

// The field tests of the flow.
bool valid_backup_email(std::string_view text);
bool valid_backup_id(std::string_view text);

class FirstStartOldScene : public app::Scene {
  public:
    enum class Step { info, wannahavebackup, setautobackup, theme, restoring, left };

    // The steps, as module operations.
    void firstStartInfo();
    void wannahavebackup();
    void setautobackup();
    void selectStartTheme();
    void selectThemeGo(const std::string& theme);
    // Tests both fields, stores the valid ones and shows an alert for each
    // wrong one. True when both passed.
    bool checkfielddata();

    // The buttons of the steps, as their taps call them.
    void info_ok();
    void backup_ok();
    void backup_restore();

    Step step() const { return m_step; }
    platform::native::TextFieldPtr email_field() const { return m_email; }
    platform::native::TextFieldPtr id_field() const { return m_id; }
    platform::GroupPtr panel() const { return m_panel; }

    bool onKeyEvent(const platform::Event&) override { return false; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    void on_remove(app::RemoveReason reason) override;
    bool rebuilds_on_resize() const override { return false; }

  private:
    // Empties the panel (and drops the fields) for the next step.
    void clear_panel();
    platform::TextPtr add_panel_text(const std::string& text, double y, double size);
    platform::GroupPtr add_panel_button(const std::string& image, const std::string& label, double x,
                                        double y, std::function<void()> action);
    void leave_for_calendar();

    Step m_step = Step::info;
    platform::GroupPtr m_panel;
    platform::native::TextFieldPtr m_email;
    platform::native::TextFieldPtr m_id;
};

} // namespace community
