/*
 * The reminder settings screen `derir-notification`: which local reminders
 * the active user gets (the daily pill, the period and the ovulation with
 * their days before, or during a pregnancy the due date and the pregnancy
 * week, and the contraceptive ring while its schedule is on), the one time
 * of day of every reminder, and what the app icon's badge counts (not on
 * Android devices). Opening the screen and leaving it plan the reminders,
 * so the phone's notifications follow the settings as soon as the user
 * leaves; each change also sets the re-planning mark for a suspend.
 *
 * While the partner reminder service is live a header row offers its
 * intelligent reminders (never in this build).
 */
#pragma once

#include "app/scene.h"
#include "platform/native/tableview.h"

#include <map>
#include <string>

namespace reminders {

// The badge label of the reminder screen for a stored badge kind, and
// whether the stored kind must be replaced by "0" (it does not fit the
// pregnancy state of today).
struct BadgeLabel {
    int entry = 1; // the `myBadges` entry named
    bool reset = false;
};
BadgeLabel badge_label_for(const std::string& stored, bool pregnant);

// The reminder kinds with a digit switched: appended when absent, every
// occurrence removed when present.
std::string toggle_kind(const std::string& kinds, char digit);

class DerirNotificationScene : public app::Scene {
  public:
    // The row ids of the list, top to bottom.
    static const std::vector<std::string>& row_ids();
    // Whether a row is shown and its height.
    double row_height(const std::string& id) const;

    // What the controls do.
    void toggle(const std::string& row);
    void step(const std::string& row, int by);
    void open_time_picker();
    void open_badge_picker();
    // The partner header's actions (live only).
    void shrink_header(bool shrunk);
    void enable_now();
    void turn_off();

    void backBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;

    bool live() const { return m_live; }
    bool pregnant() const { return m_pregnant; }
    const platform::native::TableViewPtr& table() const { return m_table; }
    // Where the back button and the keys lead.
    std::string leave_target() const;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 116.0 / 128.0; }
    std::string parent_scene() const override { return leave_target(); }
    bool listens_for_resize() const override { return false; }

  private:
    enum class LeaveBy { button, key };
    void leave(LeaveBy how);
    void rebuild();
    void render_row(platform::Group& row, const platform::native::TableRowInfo& info);
    void render_header(platform::Group& row, double h);
    void render_switch_row(platform::Group& row, const std::string& id, const std::string& title, char digit);
    void render_stepper(platform::Group& row, const std::string& id, double top);
    void render_pill(platform::Group& row);
    void render_badge(platform::Group& row);
    void render_footer(platform::Group& row);
    void draw_switch(const std::string& row);
    void draw_time();
    void draw_badge();
    void draw_stepper(const std::string& row);
    platform::TextPtr text(platform::Group& group, const std::string& s, double x, double y, double size,
                           bool bold = false, platform::TextAlign align = platform::TextAlign::left);

    bool m_live = false;
    bool m_pregnant = false;
    bool m_android = false;
    platform::Rgba m_colour{0, 0, 0, 255};
    platform::native::TableViewPtr m_table;
    // The parts that redraw.
    std::map<std::string, platform::ImagePtr> m_switches;
    std::map<std::string, platform::GroupPtr> m_rows;
    std::map<std::string, platform::TextPtr> m_values;
    std::map<std::string, platform::ObjectPtr> m_plus, m_minus;
    platform::TextPtr m_hour, m_colon, m_minute, m_badge_label;
};

} // namespace reminders
