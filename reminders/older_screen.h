/*
 * What the four older, list-based reminder screens share: one classic look
 * in every theme (the classic title bar picture with the title, the classic
 * back button, theme-0 row icons), no resize handling, and their keys. The
 * kinds screen `pelun-notification-type` leads to the badge, days-before and
 * time screens; all four write the keys of the reminder settings screen, and
 * none plans the reminders itself: each change sets the re-planning mark.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "platform/native/picker.h"
#include "ui/tableview.h"

#include <functional>
#include <string>

namespace reminders {

class OlderReminderScene : public app::Scene {
  public:
    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;
    void backBtnRelease() override;
    // The list of the kinds and badge screens, for the taps of tests.
    const ui::tableView::ListPtr& list() const { return m_list; }

  protected:
    void build(platform::Group& view, const platform::Json& params) final;
    virtual void build_content(platform::Group& view) = 0;
    // The classic title; the base draws the bar itself in every theme.
    virtual std::string bar_title() const = 0;
    // What the back button does before it leaves (the wheel screens store).
    virtual void on_back_button() {}
    // Where the Android back key leads, and after how long.
    virtual bool keys_at_once() const { return false; }
    std::string title() const final { return {}; }
    bool listens_for_resize() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

    // A tap on the bar: the list screens scroll back to the top.
    virtual void bar_tapped();
    // Leaves for a scene after 1 ms without an animation.
    void leave_for(const std::string& scene);
    // The pregnancy of today, worked out when the screen is built.
    bool pregnant() const { return m_pregnant; }
    platform::Rgba text_colour() const;

    // A list of rows (icon and text, with a tap handler) below the bar.
    struct Row {
        int digit = 0;
        std::string text;
        std::string icon;
        double icon_alpha = 1;
    };
    void build_list(platform::Group& view, const std::vector<Row>& rows, bool locked,
                    std::function<void(int digit)> on_tap, double bottom = 48);

    ui::tableView::ListPtr m_list;

  private:
    bool m_pregnant = false;
};

// The kinds screen `pelun-notification-type`.
class NotificationTypeScene : public OlderReminderScene {
  public:
    void tap_kind(int digit);
    // The three buttons.
    void open(const std::string& scene);
    // The text of the badge button for a badge kind in `actbadge`.
    static std::string badge_name(const std::string& actbadge, bool pregnant);

  protected:
    void build_content(platform::Group& view) override;
    std::string bar_title() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    bool keys_at_once() const override { return true; }
};

// The badge screen `pelun-notification-badge`.
class NotificationBadgeScene : public OlderReminderScene {
  public:
    void tap_badge(int digit);

  protected:
    void build_content(platform::Group& view) override;
    std::string bar_title() const override;
    std::string parent_scene() const override { return core::scenes::notification_type; }
};

// The days-before screen `pelun-notification-setdays`.
class NotificationSetDaysScene : public OlderReminderScene {
  public:
    int chosen() const;
    void choose(int days);

  protected:
    void build_content(platform::Group& view) override;
    std::string bar_title() const override;
    std::string parent_scene() const override { return core::scenes::notification_type; }
    void bar_tapped() override {}
    void on_back_button() override;

  private:
    std::shared_ptr<platform::native::PickerWheel> m_wheel;
};

// The time screen `pelun-notification-settime`.
class NotificationSetTimeScene : public OlderReminderScene {
  public:
    // Hour and minute entries less one.
    int hour() const;
    int minute() const;
    void choose(int hour, int minute);

  protected:
    void build_content(platform::Group& view) override;
    std::string bar_title() const override;
    std::string parent_scene() const override { return core::scenes::notification_type; }
    void bar_tapped() override {}
    void on_back_button() override;

  private:
    std::shared_ptr<platform::native::PickerWheel> m_wheel;
};

} // namespace reminders
