/*
 * The calendar's detail bar (see detailbar.h): the items of the day mode,
 * the two looks that draw them, the news and survey modes with their close
 * button, and the taps on the bar's background.
 */
#include "calendar/detailbar.h"

#include "app/director.h"
#include "app/startup.h"
#include "app/state.h"
#include "calendar/drawing.h"
#include "community/calendar_news.h"
#include "community/calendar_newslink.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/prefs.h"
#include "core/scenes.h"
#include "core/services.h"
#include "core/sqlite.h"
#include "core/state.h"
#include "core/survey.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace calendar {

using namespace platform;
using l10n::lg;

namespace {

// The request in build_news writes the download to this name in the temporary folder and
// news_image_arrived loads it from there, so both must go on using the same constant.
constexpr const char* k_news_image = "infobaradimage.png";
// The sentence is fixed English and does not go through lg. Its 112 bytes put it in the middle
// band of news_font_size, so build_survey starts at size 30.
constexpr const char* k_survey_text =
    "If you would like to take part in a survey which can help us to better "
    "understand your needs,\nplease click here.";

// Reads the number at the start of the text and ignores what follows it, so "12 kg" gives 12.
// Empty text, text without a leading number, infinity and NaN give no value, which spares the
// callers a separate check before they calculate.
std::optional<double> as_number(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Accepts whole numbers only: "5" and "5.0" give 5, "5.5" gives nothing. The limit of 1e9 keeps
// the cast inside the range of int, since casting a double that does not fit is undefined.
std::optional<int> as_int(const std::string& text) {
    const auto v = as_number(text);
    if (!v || *v != std::floor(*v) || std::abs(*v) > 1e9)
        return std::nullopt;
    return static_cast<int>(*v);
}

// The buffer holds 63 characters and snprintf cuts off the rest. The values formatted here,
// weights and temperatures with one or two decimals, stay far below that.
std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Works on its own copy and replaces byte by byte, so the length stays the same and a "\r\n" pair
// becomes two blanks.
std::string blanks_for_breaks(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// The name of a symptom: the user's own name where one is stored.
std::string symptom_name(int id) {
    // A stored preference wins even when its value is empty, because the test asks whether the key
    // is set and not what it holds. Without one the name comes from the option list under the same
    // id.
    const std::string key = core::keys::syn(id);
    const std::string& user = core::prefs().actuserid;
    if (core::db_ifsetpref(user, key) == 1)
        return core::db_getvaluepref(user, key, "");
    return l10n::option_entry(l10n::option_lists().mySymptoms, id);
}

// Turns the stored pieces "id-level" into names in id order, whatever order they were stored in.
// The pieces "3-2" and "1-1" give the name of 1 with one star, then the name of 3 with two. Each
// name is followed by ", ", the last one too, and pieces without a dash or without a whole-number
// id are skipped.
std::string symptoms_text(const std::string& stored) {
    std::vector<std::pair<int, std::string>> pieces;
    for (const std::string& piece : core::decodeCommunication(stored, "*")) {
        const auto dash = piece.find('-');
        if (dash == std::string::npos)
            continue;
        if (auto id = as_int(piece.substr(0, dash)))
            pieces.emplace_back(*id, piece.substr(dash + 1));
    }
    // The ids run from 1 to the size of the option list, so a stored id outside that range adds
    // nothing to the text. Where an id is stored twice, find_if takes the first.
    const int count = static_cast<int>(l10n::option_lists().mySymptoms.size());
    std::string out;
    for (int id = 1; id <= count; ++id) {
        auto it = std::find_if(pieces.begin(), pieces.end(), [id](const auto& p) { return p.first == id; });
        if (it == pieces.end())
            continue;
        out += symptom_name(id);
        // The level becomes that many stars: '2' - '0' is 2, hence "**". Any other level leaves
        // the bare name.
        if (it->second == "1" || it->second == "2" || it->second == "3")
            out += std::string(std::size_t(it->second[0] - '0'), '*');
        out += ", ";
    }
    return blanks_for_breaks(out);
}

// Builds the text from up to four stored fields, each a single digit that completes a language
// key: a first field "2" asks for lg_cv_pos_2. A field that is absent or out of range adds
// nothing, so older or shorter values need no special case.
std::string cervix_text(const std::string& stored) {
    const auto f = core::decodeCommunication(stored, "*");
    // Fields past the end read as empty text, which one_to rejects, so a short value cannot index
    // beyond the list.
    auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
    auto one_to = [](const std::string& v, char last) {
        return v.size() == 1 && v[0] >= '1' && v[0] <= last;
    };
    std::string out;
    if (one_to(field(0), '3'))
        out += lg("lg_cv_pos_" + field(0));
    if (one_to(field(1), '3'))
        out += ", " + lg("lg_cv_op_" + field(1));
    if (one_to(field(2), '3'))
        out += ", " + lg("lg_cv_firm" + field(2));
    if (one_to(field(3), '2'))
        out += ", " + lg("lg_cv_feel" + field(3));
    return out;
}

// The digits '1' to '5' select entries 0 to 4 of the table, so "3" gives lg_creamy. Everything
// else gives empty text, which detail_items uses to leave the item out of the flat look.
std::string mucus_text(const std::string& stored) {
    static const char* keys[] = {"lg_dry", "lg_sticky", "lg_creamy", "lg_watery", "lg_eggwhite"};
    if (stored.size() == 1 && stored[0] >= '1' && stored[0] <= '5')
        return lg(keys[stored[0] - '1']);
    return "";
}

// all_protected starts out true and is cleared by the first entry that is not protected. With a
// count of 0 it is still true and means nothing, so test the count first.
struct Intercourse {
    long long count = 0;
    bool all_protected = true;
};

// Reads the active user's rows for the day and folds them into one value: the number of rows, and
// whether all of them are protected. Three rows with "1", "p" and "0" give a count of 3 and
// all_protected false.
Intercourse intercourse_of(const std::string& day) {
    Intercourse out;
    const auto rows = core::db().query("SELECT protected FROM multisex WHERE userid = ? AND day = ?",
                                       {core::prefs().actuserid, day});
    for (const auto& row : rows) {
        // A row without the column reads as empty text and so counts as unprotected.
        auto it = row.find("protected");
        const std::string v = it == row.end() ? std::string() : it->second;
        if (v != "1" && v != "p")
            out.all_protected = false;
    }
    out.count = static_cast<long long>(rows.size());
    return out;
}

// peinfo equal to the cycle length is the first predicted day; values below the period length are
// the days after it. With a cycle of 28 and a period of 5, 28 is day 1, 1 is day 2 and 4 is day 5,
// while 5 is no longer part of it. An empty peinfo or the user's setting to hide periods gives
// false.
bool predicted_period(const DayDetails& d) {
    const core::Prefs& p = core::prefs();
    const auto pe = as_int(d.peinfo);
    return pe && (*pe == p.cyclelength || *pe < p.periodlength) && p.hideperiod == "0";
}

// ovinfo is the distance in days to the next ovulation: 0 is the day itself, 1 to 5 are the
// fertile days before it. detail_items relies on this range for its percentage.
bool predicted_fertile(const DayDetails& d) {
    const auto ov = as_int(d.ovinfo);
    return ov && *ov >= 0 && *ov <= 5 && core::prefs().hideovulation == "0";
}

std::string ring_day(const std::string& day) {
    const core::Prefs& p = core::prefs();
    // Day keys are compared as text, here and in gather_day_details, so they must keep a form in
    // which text order is date order. Days before the stored ring date have no ring mark.
    if (p.nuvaring != "1" || p.nuvaringdate.empty() || day < p.nuvaringdate)
        return "";
    const std::string what = core::calc_actdaynuva(p.nuvaringdate, day);
    // Other answers of calc_actdaynuva become empty text, so the callers need to know just "in",
    // "out" and nothing.
    return what == "in" || what == "out" ? what : "";
}

std::string photo_file(const std::string& day) {
    return "Images/dphoto-" + day + ".jpg";
}

void log_shown(const std::string& network) {
    // The analytics manager is a pointer that may be null; without it the event is dropped and the
    // bar is shown as usual.
    if (auto* fa = core::services().firebaseAnalyticsManager)
        fa->logEvent("infobar_remote_notification", {{"network", network}, {"action", "shown"}});
}

} // namespace

// ---- The day mode's values ------------------------------------------------------

DayDetails gather_day_details(const std::string& day, const std::string& l_lastp) {
    // Collects what the rest of the day mode needs in one value, so that day_has_details and
    // detail_items judge the same note, symptoms and predictions. The other entries are read from
    // the diary by those functions themselves.
    DayDetails d;
    d.detailDay = day;
    d.noteinfo = core::db_getvalue(day, core::keys::no, "");
    d.syminfo = core::db_getvalue(day, core::keys::sy, "");
    // Predictions need a period start on or before the day. Otherwise ovinfo and peinfo stay
    // empty, as_int gives nothing for them, and both prediction tests answer false.
    if (!l_lastp.empty() && l_lastp <= day) {
        d.ovinfo = std::to_string(core::calc_tillnextov(l_lastp, day));
        // Turns the days left until the next period into a position in the cycle: with a cycle of
        // 28 and 26 days left, peinfo is 2, which detail_items shows as day 3.
        d.peinfo = std::to_string(core::prefs().cyclelength - core::calc_tillnextpeold(l_lastp, day));
    }
    return d;
}

// Looks first at the values already gathered, then asks the diary kind by kind, and leaves the
// photo file and the row query for last. It returns at the first hit, so a day with a note costs
// no further lookups.
bool day_has_details(const DayDetails& d) {
    if (!d.noteinfo.empty() || !d.syminfo.empty() || predicted_fertile(d) || predicted_period(d))
        return true;
    const std::string& K = d.detailDay;
    if (core::db_ifset(K, core::keys::hs) == 1 || !ring_day(K).empty())
        return true;
    // Asks whether an entry is stored, not what it says. A new kind in detail_items belongs in
    // this list too, or a day with just that entry would count as empty.
    for (const char* kind : {core::keys::mo, core::keys::tp, core::keys::ov, core::keys::ba, core::keys::we,
                             core::keys::cm, core::keys::ce})
        if (core::db_ifset(K, kind) == 1)
            return true;
    return core::fileexists(photo_file(K)) || intercourse_of(K).count > 0;
}

// Weights are stored in pounds. A stored "150" gives "68.0 kg" for unit "1", "150 lb" for unit "0"
// and "10 st 10 lb" otherwise. Text that is not a number comes back as it is, without a unit.
std::string detail_weight_text(const std::string& stored, const std::string& unit) {
    const auto pounds = as_number(stored);
    if (!pounds)
        return stored;
    if (unit == "1")
        return fixed(*pounds * 0.45359237, 1) + " kg";
    if (unit == "0")
        return stored + " lb";
    // The fraction of a pound is dropped before the split into stones of 14 pounds. The digits are
    // already put through numbersToLang here, which is why detail_items does not convert this form
    // again.
    const long long whole = static_cast<long long>(*pounds);
    return core::numbersToLang(std::to_string(whole / 14)) + " st " +
           core::numbersToLang(std::to_string(whole % 14)) + " lb";
}

// Temperatures are stored in Fahrenheit, and unit "0" shows the stored text without reading it as
// a number. Otherwise "98.6" becomes 66.6 * 5/9, shown as "37.00 c" for unit "1" and as "37.0 c"
// for other units.
std::string detail_temperature_text(const std::string& stored, const std::string& unit) {
    if (unit == "0")
        return stored + " F";
    const auto f = as_number(stored);
    if (!f)
        return stored;
    return fixed((*f - 32) * 0.5555555555555556, unit == "1" ? 2 : 1) + " c";
}

// Lengths count bytes, not characters, so non-Latin text is cut after fewer letters. Up to 15
// bytes pass unchanged; longer text keeps at most 12, which with the three dots makes 15 again.
std::string cut_detail_text(const std::string& text) {
    if (text.size() <= 15)
        return text;
    // Position 12 is the first byte left out. If a two-byte character occupies bytes 11 and 12,
    // the loop moves the end to 11 and the whole character goes.
    std::size_t end = 12;
    // A UTF-8 character is not split: back up to the start of the one the
    // cut would run through.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "...";
}

// Yields at most one item of a kind, and `value` carries what build_day needs to choose a picture
// or colour. The order matters to the classic look: it places temperature, weight and mucus from
// left to right as they come, so these three must stay in this sequence.
std::vector<DetailItem> detail_items(const DayDetails& d, bool theme50) {
    const core::Prefs& p = core::prefs();
    const std::string& K = d.detailDay;
    // The two looks treat texts in opposite ways: the classic one converts the digits and keeps
    // the full length, the flat one leaves the digits alone and shortens long texts for its
    // slanted labels.
    auto digits = [theme50](const std::string& text) { return theme50 ? text : core::numbersToLang(text); };
    auto cut = [theme50](const std::string& text) { return theme50 ? cut_detail_text(text) : text; };
    std::vector<DetailItem> items;

    if (predicted_period(d)) {
        // predicted_period has just found a whole number in peinfo, so the optional can be read
        // without another test.
        const int pe = *as_int(d.peinfo);
        if (pe == p.cyclelength)
            items.push_back({"period", lg("lg_period") + " " + digits("1") + ". " + lg("lg_day"), "first"});
        else
            items.push_back({"period",
                             lg("lg_period") + " " + digits(std::to_string(pe + 1)) + ". " + lg("lg_day"),
                             "other"});
    }
    if (predicted_fertile(d)) {
        // The same holds here: predicted_fertile is true only for a whole number from 0 to 5. The
        // percentage falls by ten a day, so 1 day before ovulation shows 90% and 5 days before
        // shows 50%.
        const int ov = *as_int(d.ovinfo);
        if (ov == 0)
            items.push_back({"fertility", lg("lg_ovulation"), "ovulation"});
        else
            items.push_back({"fertility",
                             lg("lg_hfertile") + " > " + digits(std::to_string(100 - 10 * ov)) + "%",
                             "fertile"});
    }
    if (!d.noteinfo.empty())
        items.push_back({"note", cut(blanks_for_breaks(d.noteinfo)), ""});
    if (core::fileexists(photo_file(K)))
        items.push_back({"photo", lg("lg_photo"), ""});
    if (!d.syminfo.empty()) {
        // Stored symptoms can still give an empty list, for instance when no id is known. The flat
        // look then leaves the item out, while the classic grid keeps its picture with an empty
        // label.
        const std::string list = symptoms_text(d.syminfo);
        if (!theme50 || !list.empty())
            items.push_back({"symptoms", cut(list), ""});
    }
    if (const Intercourse ic = intercourse_of(K); ic.count > 0) {
        // The classic looks have a free place for the heart in the grid; the
        // text there tells protected entries apart.
        if (theme50)
            items.push_back({"intercourse",
                             lg("lg_intimate") + (ic.count > 1 ? " x" + std::to_string(ic.count) : ""),
                             ic.all_protected ? "protected" : ""});
        else
            items.push_back({"intercourse", ic.all_protected ? lg("lg_intprot") : lg("lg_intimate"),
                             ic.all_protected ? "protected" : ""});
    }
    if (core::db_ifset(K, core::keys::mo) == 1) {
        // Only the editors write the mood, always as a number; anything else
        // shows no mood.
        if (const auto mood = as_number(core::db_getvalue(K, core::keys::mo, ""))) {
            // A higher number is a worse mood: up to 33 is great, above 33 up to 67 casual, above
            // 67 bad. The value words also choose the picture and the tint in build_day.
            if (*mood > 67)
                items.push_back({"mood", lg("lg_mood_bad"), "bad"});
            else if (*mood > 33)
                items.push_back({"mood", lg("lg_mood_casual"), "casual"});
            else
                items.push_back({"mood", lg("lg_mood_great"), "great"});
        }
    }
    if (core::db_ifset(K, core::keys::ov) == 1) {
        // An entry may be set with an empty value, and that has a meaning of its own: ovulation.
        // "1" is high fertility and any other value a negative test, so the presence of the entry
        // must be asked separately from its value.
        const std::string v = core::db_getvalue(K, core::keys::ov, "");
        items.push_back({"ovtest",
                         v.empty()  ? lg("lg_ovulation")
                         : v == "1" ? lg("lg_hfertile")
                                    : lg("lg_d_opk_negativ"),
                         v});
    }
    if (core::db_ifset(K, core::keys::tp) == 1)
        items.push_back({"pill", lg("lg_tookpill"), ""});
    if (const std::string ring = ring_day(K); !ring.empty())
        items.push_back({"ring", ring == "in" ? lg("lg_nr_nuvaring_in") : lg("lg_nr_nuvaring_out"), ring});
    if (core::db_ifset(K, core::keys::ba) == 1)
        items.push_back(
            {"temp", digits(detail_temperature_text(core::db_getvalue(K, core::keys::ba, ""), p.temperature)),
             ""});
    if (core::db_ifset(K, core::keys::we) == 1) {
        const std::string text = detail_weight_text(core::db_getvalue(K, core::keys::we, ""), p.weight);
        // Only the kilogram and pound forms still need their digits converted; the stone form
        // comes out of detail_weight_text finished.
        items.push_back({"weight", p.weight == "0" || p.weight == "1" ? digits(text) : text, ""});
    }
    if (core::db_ifset(K, core::keys::cm) == 1) {
        const std::string text = mucus_text(core::db_getvalue(K, core::keys::cm, ""));
        if (!theme50 || !text.empty())
            items.push_back({"mucus", cut(text), ""});
    }
    if (core::db_ifset(K, core::keys::ce) == 1) {
        const std::string stored = core::db_getvalue(K, core::keys::ce, "");
        const auto f = core::decodeCommunication(stored, "*");
        // The third stored field goes along as the value because the classic look tints the
        // picture by it. It is empty when fewer than three fields are stored.
        items.push_back({"cervix", cut(cervix_text(stored)), f.size() > 2 ? f[2] : ""});
    }
    return items;
}

// Picks a starting size by the length in bytes: under 100 gives 36, 100 to 169 gives 30, longer
// text 24. On an iPad these become 31, 25 and 19. fit_text may shrink the text further.
double news_font_size(const std::string& text, bool ipad) {
    const double size = text.size() < 100 ? 36 : text.size() < 170 ? 30 : 24;
    return ipad ? size - 5 : size;
}

// ---- The bar ----------------------------------------------------------------------

DetailBar::~DetailBar() {
    // The bar's listeners reach this object and the scene: they go with it,
    // also when the scene keeps its view for the lock screen.
    if (m_group)
        m_group->removeSelf();
}

// Builds the bar anew for a mode, replacing a bar that is already there. In the day mode `day`
// must be filled before the call, because build_day reads it. A mode other than "news" and "MAS"
// is treated as the day mode.
void DetailBar::showDetailBar(const std::string& mode) {
    app::breadcrumb("plx SDB");
    // In the classic look the area under the bar has its own touch handler. It is taken off while
    // the bar is up and put back by removeDetailBar, so the two calls belong together.
    if (!m_host.theme50 && m_host.detach_info_touch)
        m_host.detach_info_touch();
    if (m_group) {
        m_group->removeSelf();
        m_group.reset();
    }
    // Ends the guards handed out for the previous bar, so a news picture still being loaded for it
    // cannot land in this one.
    m_shown.renew();
    m_mode = mode;
    m_items.clear();
    m_group = Display::newGroup(m_host.view);
    m_group->name = "detail bar";
    const double top = m_host.top, h = m_host.height, w = m_host.content_width;
    if (m_host.theme50) {
        auto bg = Display::newRect(m_group.get(), 0, top, w, h);
        bg->fill = Paint::solid(ui::rgba(core::palette::colourWhite));
        m_background = bg;
    } else {
        ImagePtr bg =
            Display::newImage(m_group.get(), "graphics/theme0/bg_infobar_legend.png", Folder::Resource);
        // The picture is stretched to the bar's size in both directions. The lower limit of 1
        // keeps a picture without a size from causing a division by zero.
        bg->xScale = w / std::max(1.0, bg->width());
        bg->yScale = h / std::max(1.0, bg->height());
        bg->x = w / 2;
        bg->y = top + h / 2;
        m_background = bg;
    }
    m_background->name = "detail bar background";
    if (mode == "news")
        build_news();
    else if (mode == "MAS")
        build_survey();
    else
        build_day();
    // The listener goes on after the build functions because add_alert_background puts a new
    // object into m_background. Attached earlier, it would sit on the plain background that the
    // alert one covers.
    m_background->isHitTestable = true;
    m_background->addTouchListener([this](const TouchEvent& e) { return detailBarTap(e); });
    m_group->toFront();
}

// Takes the bar down and resets its state. It can be called without a bar, since the group is
// tested first and the other steps do no harm when repeated.
void DetailBar::removeDetailBar() {
    detailBarIsOn = 0;
    if (m_group) {
        m_group->removeSelf();
        m_group.reset();
    }
    m_background.reset();
    m_items.clear();
    // A news picture that arrives from now on is dropped by its guard instead of being drawn into
    // a bar that is gone.
    m_shown.renew();
    if (!m_host.theme50 && m_host.attach_info_touch)
        m_host.attach_info_touch();
}

// Acts when the finger lifts and takes the other phases without doing anything. A finished tap
// closes the bar in all modes, with or without a link to follow.
bool DetailBar::detailBarTap(const TouchEvent& e) {
    if (e.phase != TouchPhase::ended)
        return true;
    const std::string mode = m_mode;
    if (mode == "MAS") {
        app::console("MAS tap");
        std::shared_ptr<core::MASResponse> mas = core::getMASResponse();
        if (mas && mas->link && !mas->link->empty()) {
            if (auto* fa = core::services().firebaseAnalyticsManager)
                fa->logEvent("infobar_remote_notification",
                             {{"network", "mas_survey"}, {"action", "clicked"}});
            // The address is copied into the delayed call because the bar is removed before that
            // call runs, and the call itself clears the stored survey answer. The answer is
            // cleared only when there was a link to open.
            const std::string url = *mas->link;
            Runtime::get().perform_with_delay(1, [url](const Event&) {
                native::openURL(url);
                core::clearMASResponse();
            });
        }
    } else if (mode == "news") {
        const std::string link = m_host.news_link ? m_host.news_link() : std::string();
        if (!link.empty()) {
            if (auto* fa = core::services().firebaseAnalyticsManager)
                fa->logEvent("infobar_remote_notification", {{"network", "plx_news"}, {"action", "clicked"}});
            app::console("open link: " + link);
            // Links come from the server: only a registered scene, a web page
            // or a store link is followed (the news module decides).
            const community::news::LinkTarget target = community::news::classify_news_link(link);
            // The callback is copied out of m_host so that the delayed step does not read it from
            // an object that the scene's removal may take away.
            std::function<void()> removeall = m_host.removeall;
            // The calendar may have been left within the millisecond; the
            // link then no longer belongs to the screen in view.
            auto follow = m_alive.guard()([target, removeall, link] {
                if (removeall)
                    removeall();
                // A scene target is entered directly. The other kinds that get here, neither
                // browser nor ignored, go through open_news_link_page, which receives the original
                // link and not the classified target.
                if (target.kind == community::news::LinkKind::scene)
                    app::director().changeScene(target.target);
                else
                    app::director().changeScene(community::open_news_link_page(link));
            });
            Runtime::get().perform_with_delay(1, [target, follow](const Event&) mutable {
                using community::news::LinkKind;
                // A browser link opens outside the guard, since it does not depend on the calendar
                // still being there. The kinds that change the scene go through the guarded call,
                // and ignored links do nothing.
                if (target.kind == LinkKind::browser)
                    native::openURL(target.target);
                else if (target.kind != LinkKind::ignored)
                    follow();
            });
        }
    }
    // This comes last because it removes the group whose listener is running; the delayed calls
    // above hold copies of what they need.
    removeDetailBar();
    return true;
}

// ---- Day mode ---------------------------------------------------------------------

namespace {

// The slanted labels of the flat look stand 50 units apart along the lower
// edge, so two neighbours, drawn parallel, are about 35 units apart across
// their lines: a label keeps its glyphs a few units under that, and it
// shrinks evenly (down to half its size) so that it ends inside the bar and
// left of the screen's right edge. Whatever is still too long is cut with
// an ellipsis.
void fit_slanted_label(TextObject& t, double room_up, double room_right) {
    // Works on the unscaled text and carries the scale separately as f, which is set on the object
    // at the very end. The caller must therefore set the rotation and the text before calling.
    const double angle = std::abs(t.rotation) * M_PI / 180;
    // For a turn of 45 degrees this is 50 * 0.707 - 6, about 29 units. A label whose glyphs are 40
    // units high is thus scaled to about 0.73 before its length is looked at.
    const double across = 50 * std::sin(angle) - 6;
    const Bounds ink = text_ink_bounds(t);
    double f = std::min(1.0, across / std::max(1.0, ink.height()));
    auto reach = [&](const TextObject& text, double scale) {
        // Gives how far the turned label extends upwards and to the right. The height is added on
        // both axes, as the thickness of the line also takes room once it is turned.
        const double w = text_ink_bounds(text).xMax * scale;
        return std::pair{w * std::sin(angle) + text.height() * scale * std::cos(angle),
                         w * std::cos(angle) + text.height() * scale * std::sin(angle)};
    };
    auto fits = [&](const TextObject& text, double scale) {
        auto [up, right] = reach(text, scale);
        return up <= room_up && right <= room_right;
    };
    if (!fits(t, f)) {
        auto [up, right] = reach(t, f);
        // Both extents grow in proportion to the scale, so the smaller ratio is exactly the factor
        // that fits. With 120 units of room and a reach of 160 it is 0.75. Below 0.5 the size
        // stops at half and the loop below shortens the text.
        const double g = std::min(room_up / std::max(1.0, up), room_right / std::max(1.0, right));
        f = std::max(f * g, f * 0.5);
    }
    std::string text = t.text();
    // The width is measured again after each cut, because letters differ in width. An empty text
    // ends the loop at once.
    while (!fits(t, f) && !text.empty()) {
        // Cut one character (a whole UTF-8 sequence) and put "..." at the end.
        std::string base = text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0
                               ? text.substr(0, text.size() - 3)
                               : text;
        if (base.empty())
            break;
        // Steps back over UTF-8 continuation bytes to the first byte of the last character, so
        // that erase removes the whole character.
        std::size_t cut = base.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.erase(cut);
        // Removes blanks and commas left at the cut, so a shortened list does not read "name,
        // ...".
        while (!base.empty() && (base.back() == ' ' || base.back() == ','))
            base.pop_back();
        text = base + "...";
        t.setText(text);
        // With nothing left but "..." the loop has to stop. The next pass would take the three
        // dots for ordinary text, cut them one by one, add new ones and arrive at "..." again
        // without end.
        if (base.empty())
            break;
    }
    t.xScale = t.yScale = f;
}

} // namespace

// Draws the items of `day` into m_group in one of two layouts: slanted labels over a row of icons
// at fixed places, or a grid of rows and columns. Both read the same list from detail_items and
// match on its kind names, so a renamed kind must change in all three places.
void DetailBar::build_day() {
    const app::RunState& s = app::state();
    // This factor goes on vertical measures, such as icon heights and the label angle, to even out
    // the stretch of the screen. Widths are left as they are.
    const double u = s.unStretchScale;
    const double top = m_host.top, h = m_host.height, w = m_host.content_width;
    const double fr = m_host.font_resize;
    m_items = detail_items(day, m_host.theme50);
    // Returns a pointer into m_items, which stays valid here because the list is not changed while
    // the bar is being built.
    auto find = [&](const std::string& kind) -> const DetailItem* {
        for (const DetailItem& i : m_items)
            if (i.kind == kind)
                return &i;
        return nullptr;
    };
    auto text_of = [&](Group* parent, const std::string& text, double size, const Rgba& colour, bool bold) {
        TextOptions o;
        o.text = text;
        o.font = bold ? s.systemFontBold : s.systemFont;
        o.fontSize = size;
        TextPtr t = Display::newText(parent, o);
        t->fill = Paint::solid(colour);
        return t;
    };

    if (m_host.theme50) {
        using namespace core::palette;
        auto cover = Display::newRect(m_group.get(), 0, top, w, h);
        cover->fill = Paint::solid(ui::rgba(colourWhite));
        const double bottom = top + h;
        const Rgba text_colour = ui::rgba(colourDarkestGrey);
        const Rgba daily = ui::rgba(colourBlue);
        // Fixed places along the lower edge: every kind keeps its place.
        static const char* order[] = {"period",      "fertility", "note",   "photo", "symptoms",
                                      "intercourse", "mood",      "ovtest", "pill",  "ring",
                                      "temp",        "weight",    "mucus",  "cervix"};
        // The 14 is the number of entries in `order` and must change with it. Kinds without an
        // item leave their place empty, so the others do not move.
        for (int place = 0; place < 14; ++place) {
            const DetailItem* item = find(order[place]);
            if (!item)
                continue;
            // Places are 50 units apart, with 25 more after the two predictions to set them off
            // from the entries. Places 0, 1 and 2 start 15, 65 and 140 units from the visible left
            // edge.
            const double left = s.minVisX + 15 + 50 * place + (place >= 2 ? 25 : 0);
            ObjectPtr icon;
            if (item->kind == "period" || item->kind == "fertility") {
                auto sq = Display::newRect(m_group.get(), left, bottom - 20 * u - 5, 20, 20 * u);
                if (item->kind == "period") {
                    if (item->value == "first") {
                        // The first predicted day is a full square, the later ones a pale square
                        // with an outline, so that the start stands out.
                        sq->fill = Paint::solid(ui::rgba(colourLightBrown));
                    } else {
                        sq->fill = Paint::solid(with_alpha(ui::rgba(colourPeach), 64));
                        sq->stroke = ui::rgba(colourPeach);
                        sq->strokeWidth = 2;
                    }
                } else {
                    sq->fill =
                        Paint::solid(ui::rgba(item->value == "ovulation" ? colourYellow : colourOlive));
                }
                icon = sq;
            } else {
                // The last branch takes whatever kind is left, which with the present table is the
                // cervix entry. A kind added to `order` needs its own branch, or it gets that
                // picture.
                std::string file;
                Rgba tint = daily;
                const std::string& k = item->kind;
                if (k == "note")
                    file = "note.png";
                else if (k == "photo")
                    file = "photo.png";
                else if (k == "symptoms")
                    file = "symptoms_icon.png";
                else if (k == "intercourse")
                    file = "action_heart.png";
                else if (k == "mood") {
                    file = item->value == "bad"      ? "mood_red.png"
                           : item->value == "casual" ? "mood_yellow.png"
                                                     : "mood_green.png";
                    const core::DerirColours& dc = ui::derir();
                    tint = ui::rgba(item->value == "bad"      ? dc.negativeResult
                                    : item->value == "casual" ? dc.neutralResult
                                                              : dc.positiveResult);
                } else if (k == "ovtest")
                    file = "day_ovulation.png";
                else if (k == "pill")
                    file = "pill.png";
                else if (k == "ring") {
                    file = "nuvaring_in.png";
                    // One picture serves both ring days here; only the tint tells "in" from "out".
                    // The classic grid uses two pictures instead.
                    tint = ui::rgba(item->value == "in" ? colourBlue : colourPink);
                } else if (k == "temp")
                    file = "temp.png";
                else if (k == "weight")
                    file = "weight.png";
                else if (k == "mucus")
                    file = "mucus.png";
                else
                    file = "cervix_icon.png";
                ImagePtr img = Display::newImage(m_group.get(), "graphics/theme50/" + file, Folder::Resource);
                // Brings pictures of any size to a height of 20 units: one of 40 units gets the
                // scale 0.5. The vertical scale also carries the stretch factor, like the squares
                // above.
                const double scale = 20 / std::max(1.0, img->height());
                img->xScale = scale;
                img->yScale = scale * u;
                img->anchorX = 0;
                img->anchorY = 1;
                img->x = left;
                img->y = bottom - 5;
                img->fill = Paint::solid(tint);
                icon = img;
            }
            icon->name = "detail icon " + item->kind;
            TextPtr t = text_of(m_group.get(), item->text, 26 * fr * u, text_colour, true);
            // The anchor at the lower left makes the label turn about its beginning, so it starts
            // above its own icon however long it is.
            t->anchorX = 0;
            t->anchorY = 1;
            t->x = left + 5;
            t->y = bottom - 20 * u - 10;
            t->rotation = -45 * u;
            t->name = "detail " + item->kind;
            // The room upwards is the distance from the label's start to the bar's top, and to the
            // right it ends 4 units before the visible edge. The call comes after position and
            // rotation are set because it uses both.
            fit_slanted_label(*t, bottom - 20 * u - 10 - top, s.maxVisX - 4 - t->x);
        }
        return;
    }

    // The classic looks: a grid of six rows and three columns.
    const double row_h = h / 7;
    auto row_y = [&](int row) { return top + row_h * row; };
    const double left_x = 40, middle_x = 300;
    // The first row goes on right of the temperature: weight, then mucus.
    double row1_x = 450;
    // Pictures take 85 per cent of the row distance but at most 30 units, so they do not touch the
    // next row in a low bar: rows 30 apart give 25.5.
    const double image_h = std::min(30.0, row_h * 0.85);
    auto image = [&](const std::string& file, double x, int row) {
        ImagePtr img = Display::newImage(m_group.get(), "graphics/theme0/" + file, Folder::Resource);
        const double scale = image_h / std::max(1.0, img->height());
        img->xScale = img->yScale = scale;
        img->x = x;
        img->y = row_y(row);
        return img;
    };
    auto label = [&](const std::string& text, double x, int row, double size, const Rgba& colour,
                     double box_w = 0) {
        TextOptions o;
        o.text = text;
        o.font = s.systemFont;
        o.fontSize = size;
        // A box that would reach past the screen's edge ends at it.
        o.width = box_w > 0 ? std::min(box_w, s.maxVisX - 4 - x) : 0;
        o.height = box_w > 0 ? 44 : 0;
        TextPtr t = Display::newText(m_group.get(), o);
        t->fill = Paint::solid(colour);
        t->anchorX = 0;
        t->x = x;
        t->y = row_y(row);
        return t;
    };
    const Rgba white{255, 255, 255, 255};
    const double size = 24 * fr;
    const double text_gap = 25;
    // The first row's pictures and texts from the middle on, in their order.
    std::vector<std::pair<ObjectPtr, TextPtr>> row1;
    TextPtr note_text;
    std::vector<TextPtr> labels;
    for (const DetailItem& item : m_items) {
        const std::string& k = item.kind;
        ObjectPtr icon;
        TextPtr t;
        if (k == "fertility") {
            t = label(item.text, left_x - 20, 1, 26 * fr, {222, 201, 82, 255});
        } else if (k == "period") {
            t = label(item.text, left_x - 20, 1, 26 * fr, {255, 47, 47, 255});
        } else if (k == "photo") {
            icon = image("photo.png", left_x, 2);
            t = label(item.text, left_x + text_gap, 2, size, white);
        } else if (k == "intercourse") {
            icon = image("action_heart.png", left_x, 3);
            t = label(item.text, left_x + text_gap, 3, size, white);
        } else if (k == "mood") {
            icon = image(item.value == "bad"      ? "mood_red.png"
                         : item.value == "casual" ? "mood_yellow.png"
                                                  : "mood_green.png",
                         left_x, 4);
            t = label(item.text, left_x + text_gap, 4, size, white);
        } else if (k == "ovtest") {
            icon = image(item.value.empty()  ? "day_ovulation.png"
                         : item.value == "1" ? "day_ovulation_hf.png"
                                             : "day_ovulation_neg.png",
                         left_x, 5);
            t = label(item.text, left_x + text_gap, 5, size, white);
        } else if (k == "pill") {
            icon = image("pill.png", left_x, 6);
            t = label(item.text, left_x + text_gap, 6, size, white);
        } else if (k == "ring") {
            icon = image(item.value == "in" ? "nuvaring_in.png" : "nuvaring_out.png", left_x, 6);
            t = label(item.text, left_x + text_gap, 6, size, white);
        } else if (k == "temp") {
            icon = image("temp.png", middle_x, 1);
            t = label(item.text, middle_x + text_gap, 1, size, white);
            // The weight starts at 450 or, if the temperature's text reaches further, 30 units
            // after it. A text from 325 that is 120 wide ends at 445, so the next picture goes to
            // 475.
            row1_x = std::max(row1_x, t->x + t->width() + 30);
        } else if (k == "note") {
            icon = image("note.png", middle_x, 2);
            t = label(item.text, middle_x + text_gap, 2, size, white, 460);
        } else if (k == "symptoms") {
            icon = image("symptoms2.png", middle_x, 4);
            t = label(item.text, middle_x + text_gap, 4, size, white, 460);
        } else if (k == "cervix") {
            // The tint follows the third stored field, from dark to light for "1" to "3". Without
            // a usable value the picture keeps the pale blue.
            ImagePtr img = image("day_cervix_on.png", middle_x, 6);
            Rgba c{166, 244, 251, 255};
            if (item.value == "1")
                c = {155, 106, 103, 255};
            else if (item.value == "2")
                c = {207, 131, 127, 255};
            else if (item.value == "3")
                c = {255, 161, 157, 255};
            img->fill = Paint::solid(c);
            icon = img;
            t = label(item.text, middle_x + text_gap, 6, size, white);
        } else if (k == "weight") {
            icon = image("weight.png", row1_x, 1);
            t = label(item.text, row1_x + text_gap, 1, size, white);
            row1_x = t->x + t->width() + 30;
        } else if (k == "mucus") {
            icon = image("mucus.png", row1_x, 1);
            t = label(item.text, row1_x + text_gap, 1, size, white);
        }
        if (icon)
            icon->name = "detail icon " + k;
        if (t) {
            // Long note and symptom lists stay inside their box.
            if (k == "note" || k == "symptoms")
                t->anchorY = 0.5;
            t->name = "detail " + k;
        }
        if (t)
            labels.push_back(t);
        if (k == "temp" || k == "weight" || k == "mucus")
            row1.emplace_back(icon, t);
        else if (k == "note")
            note_text = t;
    }
    // This must run before separate_labels: it moves the first row and sets its scales afresh,
    // which would undo any shrinking done earlier. note_text is null on days without a note.
    fit_first_row(row1, middle_x, text_gap, s.maxVisX - 4, note_text);
    separate_labels(labels);
}

// The rows of the grid are a seventh of the bar apart; on tall phones, and
// with the taller Arabic glyphs, the lines of neighbouring rows reach into
// each other. Where two texts' glyphs meet, the texts of their column become
// a little smaller, each about its own middle line, until they are apart.
void DetailBar::separate_labels(const std::vector<TextPtr>& labels) {
    // Converts the glyph bounds from the text's own coordinates to the bar's, with the present
    // scale, so it has to be called again after a label has shrunk.
    auto glyphs = [](const TextObject& t) {
        const Bounds ink = text_ink_bounds(t);
        return Bounds{t.x + ink.xMin * t.xScale, t.y + ink.yMin * t.yScale, t.x + ink.xMax * t.xScale,
                      t.y + ink.yMax * t.yScale};
    };
    auto meet = [](const Bounds& a, const Bounds& b) {
        // Horizontally a real overlap is needed; vertically, glyphs less than one unit apart
        // already count as meeting. A line ending at 100 and another starting at 100.5 give -0.5,
        // which is above -1.
        return std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > 0 &&
               std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > -1;
    };
    // The number of passes is bounded, so labels that cannot be separated do not hold up the
    // screen. A pass without any meeting pair ends the work early.
    for (int step = 0; step < 12; ++step) {
        bool apart = true;
        for (std::size_t i = 0; i < labels.size(); ++i)
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                const TextPtr& a = labels[i];
                const TextPtr& b = labels[j];
                // Texts of one row are laid out along it (the first row
                // above; the period and fertility texts share their place
                // on purpose).
                if (a->y == b->y || !meet(glyphs(*a), glyphs(*b)))
                    continue;
                // Columns are recognised by an equal x, so labels must share exactly the same left
                // position to shrink together. Each cut takes 5 per cent, and a label at or below
                // 0.6 is left alone: starting from 1, that is after ten cuts, at about 0.599.
                apart = false;
                // The whole column steps down, so its labels keep one size.
                for (const TextPtr& t : labels)
                    if ((t->x == a->x || t->x == b->x) && t->xScale > 0.6)
                        t->xScale = t->yScale = t->xScale * 0.95;
            }
        if (apart)
            return;
    }
}

// With a large text factor the temperature, weight and mucus of the first
// row run past the screen's right edge. Their texts then become smaller
// evenly, and the row is laid out again from the middle column with the
// same gaps, so that its end stays on the screen.
void DetailBar::fit_first_row(const std::vector<std::pair<ObjectPtr, TextPtr>>& row, double start,
                              double text_gap, double right_edge, const TextPtr& below) {
    // Must equal the 30 units that build_day adds after the temperature and weight texts,
    // otherwise the row would change its gaps when it is laid out again.
    constexpr double after_text = 30;
    if (row.empty() || !row.back().second)
        return;
    // The glyphs' rows of a text in the bar's coordinates.
    auto ink_rows = [](const TextObject& t) {
        const Bounds ink = text_ink_bounds(t);
        return std::pair{t.y + ink.yMin * t.yScale, t.y + ink.yMax * t.yScale};
    };
    const TextPtr& last = row.back().second;
    bool too_low = false;
    // Looks at the glyphs themselves, not the text boxes, and wants one unit of space above the
    // note's first line. Without a note there is nothing to run into.
    if (below && !below->text().empty())
        for (const auto& item : row)
            too_low = too_low || (item.second && ink_rows(*item.second).second >= ink_rows(*below).first - 1);
    // A row that fits keeps its places from build_day, including the weight's start at 450 when
    // there is no temperature.
    if (last->x + last->width() * last->xScale <= right_edge && !too_low)
        return;
    double widths = 0;
    for (const auto& item : row)
        widths += item.second ? item.second->width() : 0;
    // Pictures and gaps do not shrink, so their room is taken off first: three entries need 3 * 25
    // + 2 * 30 = 135 units.
    const double fixed =
        static_cast<double>(row.size()) * text_gap + static_cast<double>(row.size() - 1) * after_text;
    // Shares the remaining room among the texts. With a right edge of 796, a start of 300 and 135
    // units of gaps, 361 are left; texts of 400 together get the factor 0.9025. The limits keep it
    // between half and full size, and the half wins even where the row would need less.
    double f = std::clamp((right_edge - start - fixed) / std::max(1.0, widths), 0.5, 1.0);
    // The row's glyphs also end above the note's first line: a text is
    // made smaller about its middle, so its bottom rises by half its loss.
    if (below && !below->text().empty()) {
        const double note_top = ink_rows(*below).first - 1;
        for (const auto& item : row) {
            if (!item.second)
                continue;
            const double bottom = ink_rows(*item.second).second;
            const double middle = item.second->y;
            // If the middle is at 40, the glyphs end at 56 and the note begins at 52, the factor
            // is 12 / 16 = 0.75. The test against the middle keeps the divisor positive. The
            // smallest factor counts for the whole row, so its texts keep one size.
            if (bottom > note_top && bottom > middle)
                f = std::clamp(std::min(f, (note_top - middle) / (bottom - middle)), 0.5, 1.0);
        }
    }
    // Lays the row out from the middle column with the shrunken widths; an entry without a text
    // does not move the position on.
    double x = start;
    for (const auto& [icon, text] : row) {
        if (icon)
            icon->x = x;
        if (!text)
            continue;
        text->xScale = text->yScale = f;
        text->x = x + text_gap;
        x = text->x + text->width() * f + after_text;
    }
}

// ---- News and survey --------------------------------------------------------------

void DetailBar::add_alert_background() {
    // Draws over the plain background of showDetailBar and takes over m_background, so the tap
    // listener ends up on this one. It must come before the button and the text, which are drawn
    // on top of it.
    const double top = m_host.top, h = m_host.height, w = m_host.content_width;
    if (m_host.theme50) {
        auto bg = Display::newRect(m_group.get(), 0, top, w, h);
        bg->fill = Paint::solid(ui::rgba(core::palette::colourLightGrey));
        m_background = bg;
    } else {
        ImagePtr bg =
            Display::newImage(m_group.get(), "graphics/theme0/bg_infobar_legend_alert.png", Folder::Resource);
        bg->xScale = w / std::max(1.0, bg->width());
        bg->yScale = h / std::max(1.0, bg->height());
        bg->x = w / 2;
        bg->y = top + h / 2;
        m_background = bg;
    }
    m_background->name = "detail bar background";
}

namespace {

// The left edge of an unturned object of the bar in the bar's own
// coordinates. The bar moves with the calendar while the calendar slides
// in, so where the object is on the screen at that moment says nothing
// about the room the bar leaves for its text.
double left_in_bar(const DisplayObject& o) {
    // The local bounds already count from the anchor: an object anchored at its right edge with x
    // at 796 and local bounds starting at -50 gives 746 at scale 1.
    return o.x + o.local_bounds().xMin * o.xScale;
}

} // namespace

// `top` places the button in the classic look only; the flat look puts it 4 units below the bar's
// top whatever is passed. The button is returned so that the caller can end the text at its left
// edge.
ObjectPtr DetailBar::add_close_button(double top) {
    const app::RunState& s = app::state();
    ImagePtr button;
    if (m_host.theme50) {
        button = Display::newImageRect(m_group.get(), "graphics/theme50/closebtn.png", Folder::Resource, 50,
                                       50 * s.unStretchScale);
        button->anchorX = 1;
        button->anchorY = 0;
        button->x = m_host.content_width - 4;
        button->y = m_host.top + 4;
        button->fill = Paint::solid(ui::rgba(core::palette::colourLightBrown));
    } else {
        button = Display::newImage(m_group.get(), "graphics/theme0/closebtn.png", Folder::Resource);
        button->xScale = m_host.font_resize;
        button->yScale = 0.8;
        button->anchorX = 1;
        button->anchorY = 0;
        button->x = m_host.content_width - 10;
        button->y = top;
    }
    button->name = "detail bar close";
    button->isHitTestable = true;
    std::function<void()> removeall = m_host.removeall;
    // The listener holds copies of the callback and the guard, not a pointer to the bar, since the
    // bar is gone by the time the delayed scene change runs.
    button->addTouchListener([removeall, guard = m_host.guard](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended) {
            // The scene's removal takes this bar and this listener with it:
            // what runs afterwards is copied out first.
            auto back = guard([](const Event&) { app::director().changeScene(core::scenes::pelun); });
            const std::function<void()> remove = removeall;
            if (remove)
                remove();
            Runtime::get().perform_with_delay(1, std::move(back));
        }
        // Reporting the touch as handled keeps it from the background below, whose listener would
        // follow the news link.
        return true;
    });
    return button;
}

// Lays out the text between 60 units from the left and right_edge, centred on the bar's height.
// With a right edge at 746 the lines are 686 units wide, and the lower limit of 1 avoids a zero or
// negative width.
void DetailBar::fit_text(const std::string& text, double size, bool centred, double right_edge) {
    const app::RunState& s = app::state();
    const double left = 60;
    const double box = std::max(1.0, right_edge - left);
    TextOptions o;
    o.text = text;
    o.font = centred ? s.systemFontBold : s.systemFont;
    o.fontSize = size * m_host.font_resize;
    o.width = box;
    o.align = centred ? TextAlign::center : TextAlign::left;
    TextPtr t = Display::newText(m_group.get(), o);
    // The text shrinks by one per cent a step until the block fits the bar.
    // Below a few units nothing is readable; the floor only keeps an endless
    // text from stalling the loop.
    while (t->height() > 109 && t->size() > 4)
        t->setSize(t->size() * 0.99);
    t->fill =
        Paint::solid(m_host.theme50 ? ui::rgba(core::palette::colourDarkBlue) : Rgba{255, 255, 255, 180});
    t->anchorX = 0;
    t->x = left;
    t->y = m_host.top + m_host.height / 2;
    t->name = "detail news text";
}

void DetailBar::build_news() {
    // The flag is set by the news and survey builds and cleared by removeDetailBar; the day build
    // does not touch it.
    detailBarIsOn = 1;
    log_shown("plx_news");
    add_alert_background();
    std::string text = m_host.news_text ? m_host.news_text() : std::string();
    const bool ipad = app::state().whatdevice == "iPad";
    const double size = news_font_size(text, ipad);
    if (text.starts_with("image:")) {
        // Drops the six characters of "image:", which leaves the address of the picture.
        text = text.substr(6);
        if (m_host.set_news_text)
            m_host.set_news_text(text);
        network::RequestParams params;
        params.response_file = network::FileRef{k_news_image, Folder::Temporary};
        // The answer comes later, so this path returns with an empty alert background. The picture
        // and its close button are added by news_image_arrived; until then a tap on the background
        // still closes the bar.
        network::request(text, "GET",
                         // An answer after the bar was removed or rebuilt reaches nothing.
                         m_shown.guard()([this](const Event& e) { news_image_arrived(e); }), params);
        return;
    }
    // The button comes first because its left edge limits the width of the text.
    const ObjectPtr close = add_close_button(m_host.top + 4);
    fit_text(text, size, false, left_in_bar(*close));
}

// Runs for each report of the request and waits for the final one. After a failed download the
// empty background simply stays until it is tapped.
void DetailBar::news_image_arrived(const Event& e) {
    if (e.text("phase") != "ended")
        return;
    // An answer other than 200 carries an error page, not the picture.
    if (e.data.value("isError", false) || e.number("status") != 200) {
        app::console("Network error - download failed");
        return;
    }
    if (!m_group)
        return;
    ImagePtr img = Display::newImage(m_group.get(), k_news_image, Folder::Temporary);
    const DisplayMetrics& m = Display::metrics();
    img->xScale = 2.1;
    img->yScale = 1.5 * (m.contentHeight / std::max(1, m.pixelHeight));
    img->x = m_host.content_width / 2;
    img->y = m_host.top + m_host.height / 2;
    // The picture starts out invisible and fades in, while the button is added at full strength
    // right away.
    img->alpha = 0;
    img->name = "detail news image";
    TransitionParams fade;
    fade.to = {{Prop::alpha, 1.0}};
    Runtime::get().transition_to(img, fade);
    // The picture is placed by its middle, so its top is half the drawn height above. At y 100
    // with 90 units drawn that is 55, which puts the classic close button at 60, over the picture.
    const double image_top = img->y - img->height() * img->yScale / 2;
    add_close_button(image_top + 5);
}

void DetailBar::build_survey() {
    // The preference is written when the survey is shown, not when it is tapped, and under user 0
    // instead of the active user.
    core::bookkeeping(core::db_insertpref(0, core::keys::mas, "1"));
    detailBarIsOn = 1;
    log_shown("mas_survey");
    add_alert_background();
    const ObjectPtr close = add_close_button(m_host.top + 4);
    // The survey passes false for the iPad, so its text starts at the same size on all devices,
    // bold and centred.
    fit_text(k_survey_text, news_font_size(k_survey_text, false), true, left_in_bar(*close));
}

} // namespace calendar
