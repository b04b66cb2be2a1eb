/*
 * The detail bar of the month calendar: a temporary panel laid over the
 * info bar, at its place and size, in one of three modes:
 *
 *   day details  what is recorded or predicted for one day, as icons with
 *                short texts (a short tap on a day in short-press mode);
 *   "news"       the text or image of the server's info-bar news;
 *   "MAS"        the invitation to the survey, shown once per device.
 *
 * What the day mode shows is worked out first, without drawing
 * (`gather_day_details`, `day_has_details`, `detail_items`), so that the
 * scene and the tests read the same items. `DetailBar` then draws the bar
 * into the calendar's view, takes the taps on its background and closes.
 * The bar changes no day entry; its only write is the survey mark "!mas!".
 */
#pragma once

#include "platform/display/display.h"
#include "platform/runtime/guard.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace calendar {

// The inputs of the day mode, gathered by the day tap.
struct DayDetails {
    std::string detailDay; // the day key
    std::string noteinfo;  // "!no!", or ""
    std::string syminfo;   // "!sy!", or ""
    // "" without a latest period start on or before the day; otherwise the
    // day's place in its predicted cycle (1 to the cycle length; the cycle
    // length on a predicted first day) and the days to the next ovulation.
    std::string peinfo;
    std::string ovinfo;
};

// The details of day, from the latest period start without the
// manual-ovulation shift (`l_lastp`, "" when none).
DayDetails gather_day_details(const std::string& day, const std::string& l_lastp);

// True when a short tap on the day opens the bar: it has a note, symptoms,
// a predicted period or fertile day, an entry that the bar shows, a ring
// day, a photo or an intercourse entry.
bool day_has_details(const DayDetails& details);

// One item of the day mode.
struct DetailItem {
    // "period", "fertility", "note", "photo", "symptoms", "intercourse",
    // "mood", "ovtest", "pill", "ring", "temp", "weight", "mucus", "cervix"
    std::string kind;
    std::string text;
    // What chooses the picture or colour: period "first" or "other",
    // fertility "ovulation" or "fertile", mood "bad", "casual" or "great",
    // the ovulation test's stored value, ring "in" or "out", the cervix
    // firmness, intercourse "protected" or "".
    std::string value;
};

// The items of the day mode in the order of the theme-50 row; absent items
// are left out. `theme50` chooses the look's differences (digits, cut
// texts, the intercourse item, empty mucus texts).
std::vector<DetailItem> detail_items(const DayDetails& details, bool theme50);

// The starting font size of a news text by its length in bytes.
double news_font_size(const std::string& text, bool ipad);

// The texts of the day mode's weight and temperature items.
std::string detail_weight_text(const std::string& stored_pounds, const std::string& unit);
std::string detail_temperature_text(const std::string& stored_fahrenheit, const std::string& unit);
// A theme-50 item text: longer than 15 bytes becomes its first 12 bytes
// (never half a character) and "...".
std::string cut_detail_text(const std::string& text);

// Where the bar lies and what it needs of the calendar scene.
struct DetailBarHost {
    platform::Group* view = nullptr; // the scene's main view
    double top = 0, height = 260;    // the info bar's place
    double content_width = 768;
    double font_resize = 1;
    bool theme50 = false;
    // Takes the info bar's own touch handler (the legend) off and back on.
    std::function<void()> detach_info_touch{};
    std::function<void()> attach_info_touch{};
    // The scene's removeall, before a scene change that the bar starts, and
    // the scene's guard for the change that follows.
    std::function<void()> removeall{};
    platform::Guard guard;
    // The news of this build (filled by the news answer).
    std::function<std::string()> news_text{};
    std::function<void(const std::string&)> set_news_text{};
    std::function<std::string()> news_link{};
};

class DetailBar {
  public:
    explicit DetailBar(DetailBarHost host) : m_host(std::move(host)) {}
    ~DetailBar();
    DetailBar(const DetailBar&) = delete;
    DetailBar& operator=(const DetailBar&) = delete;

    // Builds the bar: mode "" the day details of `day`, "news" or "MAS".
    void showDetailBar(const std::string& mode = "");
    // Closes the bar and gives the info bar its touch handler back.
    void removeDetailBar();
    // The touch listener of the bar's background.
    bool detailBarTap(const platform::TouchEvent& event);

    // The inputs of the day mode, set by the day tap before the call.
    DayDetails day;
    // 1 while a bar is shown.
    int detailBarIsOn = 0;

    // What tests and the driver look at.
    platform::GroupPtr group() const { return m_group; }
    platform::ObjectPtr background() const { return m_background; }
    const std::string& mode() const { return m_mode; }
    const std::vector<DetailItem>& items() const { return m_items; }

  private:
    void build_day();
    void build_news();
    void build_survey();
    void add_alert_background();
    platform::ObjectPtr add_close_button(double top);
    void fit_text(const std::string& text, double size, bool centred, double right_edge);
    static void fit_first_row(const std::vector<std::pair<platform::ObjectPtr, platform::TextPtr>>& row,
                              double start, double text_gap, double right_edge,
                              const platform::TextPtr& below);
    static void separate_labels(const std::vector<platform::TextPtr>& labels);
    void news_image_arrived(const platform::Event& event);

    DetailBarHost m_host;
    platform::GroupPtr m_group;       // `localGroupIf`
    platform::ObjectPtr m_background; // `infofield_lg1`
    std::string m_mode;
    std::vector<DetailItem> m_items;
    // Late answers (the news image) go through this guard; every bar gets
    // a new one.
    platform::Liveness m_shown;
    // Timers of a tap go through this one, which lives as long as the object.
    platform::Liveness m_alive;
};

} // namespace calendar
