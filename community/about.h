/*
 * The about slides `pelun-about`: four text slides about the app (the
 * version, a second text, the credits and a fourth text) that the user pages
 * through with horizontal swipes, a row of dots for the current slide and a
 * wide button that leads on to the home page. The settings hub opens them,
 * and the home page returns to them.
 *
 * While the first start is pending ("!fs!" "1") they serve as introduction:
 * the title reads "Introduction", there is no back arrow, and the button
 * "Skip Introduction" ends the first start and opens the calendar.
 *
 * Developer builds (PELUN_DEV_TOOLS) also carry hidden diagnostic controls:
 * counted taps on the fourth slide (the 11th shows the first-start time,
 * the seconds until the next interstitial and the locale's country, the
 * 13th withdraws the recorded consents, the 16th puts the plain console
 * back), the 20th tap on the third slide raises a test error, and a nearly
 * invisible control in the top right corner makes the interstitials due and
 * records a test error with the crash reporter. Release builds have none of
 * them: they can withdraw consents and open the console.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"

#include <array>
#include <optional>
#include <string>

namespace community {

class AboutScene : public app::Scene {
  public:
    static constexpr int k_last_page = 3;

    bool first_start_mode() const { return m_first_start; }
    int page() const { return m_page; }
    platform::GroupPtr strip() const { return m_strip; }
    platform::GroupPtr wide_button() const { return m_button; }
    platform::TextPtr slide_text(int index) const { return m_texts[static_cast<std::size_t>(index)]; }
    platform::ObjectPtr dot(int index) const { return m_dots[static_cast<std::size_t>(index)]; }
    platform::ImagePtr test_control() const { return m_test; }
    // The x of the strip at rest on a page.
    double rest_x(int page) const;
    double page_width() const;

    void button_pressed();
    void backBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void build_slides(platform::Group& view);
    void build_dots(platform::Group& view);
    void build_button(platform::Group& view);
    bool strip_touch(const platform::TouchEvent& e);
    void settle();
    void stop_settle();
    void update_dots();
#ifdef PELUN_DEV_TOOLS
    void add_hidden_controls(platform::Group& view);
    void fourth_slide_tap();
    void third_slide_tap();
    void test_control_released();
#endif

    bool m_first_start = false;
    int m_page = 0;
    platform::GroupPtr m_strip;
    std::array<platform::TextPtr, 4> m_texts;
    std::array<platform::ObjectPtr, 4> m_dots;
    platform::GroupPtr m_button;
    platform::ImagePtr m_test;
    double m_start_x = 0, m_last_x = 0, m_start_time = 0;
    double m_resistance = 1;
    std::optional<platform::TransitionId> m_settle;
    int m_taps3 = 0, m_taps4 = 0;
};

} // namespace community
