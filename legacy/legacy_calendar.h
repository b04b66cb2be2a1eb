/*
 * What the two older month calendars `pelunv1` and `pelunv2` have in
 * common: the start of their build (user, preferences, symptom names, the
 * news request, the end of the first start), the background of their
 * look, the info bar with today's status lines and the legend shown while
 * it is pressed, the detail bar of a tapped day or of the server's news,
 * the month chooser, the theme preview and screenshot modes, and the way
 * every road out of them leads to another scene by name.
 *
 * Neither screen ever rebuilds itself: a change of month, a resize and a
 * return from the background all open the live calendar `pelun`. The
 * screens keep no state between visits.
 */
#pragma once

#include "app/scene.h"
#include "calendar/chooser.h"
#include "calendar/daycells.h"
#include "calendar/detailbar.h"
#include "calendar/infobar.h"
#include "community/calendar_news.h"
#include "legacy/look.h"

#include <memory>
#include <string>

namespace legacy {

class LegacyCalendar : public app::Scene {
  public:
    explicit LegacyCalendar(Variant variant) : m_variant(variant) {}
    ~LegacyCalendar() override;

    // `selectCalendar`: the month and year chooser over the screen.
    void selectCalendar();
    // `showDetailBar("news")` from the news answer.
    void showDetailBar(const std::string& mode);

    // ---- What tests and the driver look at ------------------------------
    Variant variant() const { return m_variant; }
    const LegacyLook& look() const { return m_look; }
    const calendar::StatusLines& status() const { return m_status; }
    const calendar::PageContext& context() const { return m_context; }
    calendar::DetailBar* detail_bar() const { return m_detail.get(); }
    std::shared_ptr<community::news::NewsTarget> news() const { return m_news; }
    platform::ObjectPtr info_bar() const { return m_bar; }
    bool legend_shown() const { return m_legend != nullptr; }
    const calendar::MonthChooser& chooser() const { return m_chooser; }
    bool preview_running() const { return m_preview; }
    // How many full-screen checks the builds of this screen started.
    int fullscreen_checks() const { return m_fullscreen_checks; }

  protected:
    // Steps shared by both builds, in the order the screens call them.
    void begin_build();
    void draw_background(platform::Group& view);
    // The info bar with its top edge at top, the status lines and the legend.
    void draw_info_bar(platform::Group& view, double top);
    void make_detail_bar(platform::Group& view);
    void finish_build(platform::Group& view);

    // A tap on a day of the shown month: the day screen, or the detail bar
    // for a short press in short-press mode.
    void tap_day(const platform::TouchEvent& event, int rday, double press_ms);
    // The analytics event of a tap on a cell.
    void log_date_selection(int rday);
    // The month changes by step and the live calendar shows it.
    void change_month(int step, double delay_ms = 1);
    // Removes the screen and opens scene after 1 ms.
    void leave_for(const std::string& scene);

    // The right arrow and every other control that the preview switches off.
    virtual void on_preview_started() {}
    // The screen's own full-screen check at the end of the build.
    virtual void start_fullscreen() = 0;

    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;
    void onResize(const platform::Event& event) override;
    void on_remove(app::RemoveReason reason) override;

    Variant m_variant;
    LegacyLook m_look;
    bool m_flat = false;
    calendar::PageContext m_context;
    calendar::StatusLines m_status;
    double m_content_w = 768;
    double m_info_offset = 0;

    platform::GroupPtr m_pointer_layer, m_chooser_layer;
    platform::ObjectPtr m_background;
    calendar::MonthChooser m_chooser;
    bool m_preview = false;
    int m_fullscreen_checks = 0;

  private:
    bool legend_touch(const platform::TouchEvent& event);
    void show_legend();
    void show_flat_legend();
    void show_day_details();
    void fit_day_details_above_banner();
    void remove_own_listeners();

    platform::ObjectPtr m_bar;
    platform::ListenerId m_bar_touch = 0;
    double m_bar_top = 770, m_bar_h = 190;
    platform::GroupPtr m_legend;
    std::unique_ptr<calendar::DetailBar> m_detail;
    // The news of this build; the request's answer holds it weakly, so an
    // answer after the screen was left reaches no view.
    std::shared_ptr<community::news::NewsTarget> m_news;
    platform::ListenerId m_orientation_listener = 0;
};

// The address of the news request of the older calendars at that time.
std::string legacy_news_url(double now, const std::string& uid);
// Sends the news request of the older calendars when it is due.
bool request_legacy_news(std::weak_ptr<community::news::NewsTarget> target);

} // namespace legacy
