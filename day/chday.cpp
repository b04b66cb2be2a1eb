/*
 * The day screen (see chday.h): its rows and their values, and what its
 * controls do.
 */
#include "day/chday.h"

#include "app/services.h"
#include "app/state.h"
#include "core/backup_transport.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "day/day.h"
#include "day/multisex_edit.h"
#include "day/showpregweek.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/native/native.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "ui/button.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <sstream>

namespace day {

using namespace platform;
using l10n::lg;

// ---- Text forms of the stored values ----------------------------------------

std::string add_zeros(double value, int decimals) {
    // Fixed notation keeps trailing zeros and never switches to an exponent: 37 with two decimals
    // gives "37.00".
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << value;
    std::string text = out.str();
    // The search at position 0 is a prefix test. With one decimal, -0.04 prints as "-0.0" and
    // becomes "0.0", while "-0.5" keeps its sign because a 5 follows.
    if (text == "-0" || text.rfind("-0.", 0) == 0) {
        // A negative value that rounds to zero is written without its sign.
        if (std::all_of(text.begin() + 1, text.end(), [](char c) { return c == '0' || c == '.'; }))
            text.erase(0, 1);
    }
    return text;
}

// The factor is 5/9: 98.6 gives 66.6 * 0.5556, shown as "37.00".
std::string fahrenheit_to_celsius(double fahrenheit) {
    return add_zeros((fahrenheit - 32) * 0.5555555555555556, 2);
}

// One decimal is kept: 150 pounds are 68.04 kilograms, shown as "68.0".
std::string pounds_to_kilogram(double pounds) {
    return add_zeros(pounds * 0.45359237, 1);
}

// The fraction of a pound is dropped before the split into stones of 14 pounds. 150.7 becomes 150,
// the rest is 10, and (150 - 10) / 14 gives 10 stone and 10 pounds.
std::string pounds_to_stone(double pounds) {
    const long long n = static_cast<long long>(std::floor(pounds));
    const long long rest = core::floor_mod(n, 14);
    return core::numbersToLang((n - rest) / 14) + " st " + core::numbersToLang(rest) + " lbs";
}

// Values are stored in Fahrenheit, so unit "0" shows the text untouched and each other unit
// converts it. Text that is no number counts as 0 and would show "-17.78 c"; rows of unrecorded
// days hide this behind "--".
std::string temperature_subtitle(const std::string& stored, const std::string& unit) {
    if (unit == "0")
        return stored + " F";
    return fahrenheit_to_celsius(core::to_number(stored).value_or(0)) + " c";
}

// Values are stored in pounds: unit "0" shows them as they are, "1" in kilograms, and other units
// in stones. Text that is no number comes back unchanged and without a unit, unlike the
// temperature.
std::string weight_subtitle(const std::string& stored, const std::string& unit) {
    if (unit == "0")
        return stored + " lb";
    const auto pounds = core::to_number(stored);
    if (!pounds)
        return stored;
    if (unit == "1")
        return pounds_to_kilogram(*pounds) + " kg";
    return pounds_to_stone(*pounds);
}

// The stored scale runs from good to bad, but the percentage shown runs the other way: a stored 80
// lies in the bad band and shows 20%. Both limits are exclusive, so 67 is still casual and 33
// still great. add_mood_row picks its face and colour by the same limits, and the two must stay in
// step.
std::string mood_subtitle(const std::string& stored) {
    const double value = core::to_number(stored).value_or(0);
    const std::string band = value > 67   ? lg("lg_mood_bad")
                             : value > 33 ? lg("lg_mood_casual")
                                          : lg("lg_mood_great");
    return band + " (" + core::number_text(core::round_half_up(100 - value)) + "%)";
}

// Unlike the mood, the number is shown in the direction it is stored: 70 reads as 70 % with the
// strong band. 67 still belongs to the middle band and 33 to the low one.
std::string bloodflow_subtitle(const std::string& stored) {
    const double value = core::to_number(stored).value_or(0);
    const std::string band = value > 67   ? lg("lg_flowstrong")
                             : value > 33 ? lg("lg_flowmiddle")
                                          : lg("lg_flowlow");
    return core::number_text(core::round_half_up(value)) + " %  (" + band + ")";
}

namespace {

// A separator at the very end adds no empty part: "1-2*3-1*" gives two parts. Empty text gives
// none, while two separators in a row give an empty part between them.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep))
        parts.push_back(part);
    return parts;
}

// Text that is no number gives 0, which the callers treat as no choice. A fraction is cut off, not
// rounded.
int int_of(const std::string& text) {
    const auto v = core::to_number(text);
    return v ? static_cast<int>(*v) : 0;
}

} // namespace

// With stored "2-3*1-1*" the result is the first name with one star and a comma, then the second
// name with three stars and a comma. An id beyond the symptom list is never reached by the loop
// and so is left out.
std::string symptoms_subtitle(const std::string& stored) {
    // Items "id-level" each followed by "*"; the names come in the order of
    // the symptom list, whatever the order of the stored items.
    std::vector<std::pair<int, int>> items;
    for (const std::string& item : split(stored, '*')) {
        const auto dash = item.find('-');
        if (dash == std::string::npos)
            continue;
        items.emplace_back(int_of(item.substr(0, dash)), int_of(item.substr(dash + 1)));
    }
    const auto& names = l10n::option_lists().mySymptoms;
    const int count = static_cast<int>(names.size());
    std::string out;
    for (int id = 1; id <= count; ++id) {
        // When an id was stored twice, the first item decides the level.
        auto it = std::find_if(items.begin(), items.end(), [id](const auto& p) { return p.first == id; });
        if (it == items.end())
            continue;
        out += l10n::option_entry(names, id);
        // Only levels 1 to 3 add stars; another level, or one that could not be read, leaves the
        // bare name.
        if (it->second >= 1 && it->second <= 3)
            out += std::string(static_cast<std::size_t>(it->second), '*');
        out += ",";
    }
    return out;
}

// The four fields are position, opening, firmness and feeling, each counted from 1 with 0 for
// none. "2*1*3*1" takes the second position, first opening, third firmness and first feeling text.
std::string cervix_subtitle(const std::string& stored) {
    std::vector<std::string> parts = split(stored.empty() ? "0*0*0*0" : stored, '*');
    // A short text is filled up with "0" and surplus fields are cut, so the four reads below
    // always find an element.
    parts.resize(4, "0");
    const int position = int_of(parts[0]), opening = int_of(parts[1]), firmness = int_of(parts[2]),
              feeling = int_of(parts[3]);
    std::string out;
    if (position >= 1 && position <= 3)
        out += lg("lg_cv_pos_" + std::to_string(position));
    if (opening >= 1 && opening <= 3)
        out += ", " + lg("lg_cv_op_" + std::to_string(opening));
    if (firmness >= 1 && firmness <= 3)
        out += ", " + lg("lg_cv_firm" + std::to_string(firmness));
    // Feeling has two texts where the other three rows have three, so a 3 is ignored here.
    if (feeling >= 1 && feeling <= 2)
        out += ", " + lg("lg_cv_feel" + std::to_string(feeling));
    return out;
}

namespace {

// Gives the name of a colour role, not the colour, because the row passes through Json on its way
// to build_row, where role() looks the name up.
std::string tint(bool rec) {
    return rec ? "listItemOn" : "listItemOff";
}

// A name that is not listed falls back to the colour of an unrecorded row. A new role used by a
// row must be added here, or it would look unrecorded.
const core::Colour& role(const std::string& name) {
    const core::DerirColours& d = ui::derir();
    if (name == "listItemOn")
        return d.listItemOn;
    if (name == "positiveResult")
        return d.positiveResult;
    if (name == "negativeResult")
        return d.negativeResult;
    if (name == "neutralResult")
        return d.neutralResult;
    return d.listItemOff;
}

// Local noon of a date, as the day moves keep away from the changes of the
// clock at night.
std::time_t local_noon(int year, int month, int day) {
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace

// ---- Rows ---------------------------------------------------------------

void ChDayScene::add_data(int task, std::string title, std::string subtitle, std::string image, int more,
                          std::string category, double w, double h, std::string col) {
    // Ids run from 1 in the order the rows are added. They hold only for the present build, and
    // choose_row uses them to find the tapped row again.
    Row row;
    row.id = static_cast<int>(m_data.size()) + 1;
    row.idtask = task;
    row.title = std::move(title);
    row.subtitle = std::move(subtitle);
    row.image = std::move(image);
    row.moreimg = more;
    row.category = std::move(category);
    row.imageW = w;
    row.imageH = h;
    row.imageCol = std::move(col);
    m_data.push_back(std::move(row));
}

// Sets only the theme choice; the other fields of the look keep their defaults. The builders ask
// this method, so a different look has one place to come from.
ChDayScene::Look ChDayScene::look() const {
    Look l;
    l.modern = ui::is_theme50();
    return l;
}

std::string ChDayScene::image_path(const std::string& name) const {
    return (look().modern ? ui::theme50_folder() : std::string("graphics/theme0/")) + name;
}

// Asks whether an entry exists, not what it holds. Flags and a confirmed ovulation are stored with
// an empty value, so testing the value for emptiness would miss them.
bool ChDayScene::recorded(const char* kind) const {
    return core::db_ifset(m_day, kind) == 1;
}

// Gives the empty text for a missing entry as well as for an empty one; use recorded() to tell
// them apart.
std::string ChDayScene::stored(const char* kind) const {
    return core::db_getvalue(m_day, kind, "");
}

// The classic look has one picture for each state. The modern look uses a single picture, and the
// colour role of the row shows the state.
std::string ChDayScene::icon(const std::string& off, const std::string& on, const std::string& modern_name,
                             bool rec) const {
    return look().modern ? image_path(modern_name) : image_path(rec ? on : off);
}

// The title names what a tap will do next, so it changes with the state. The row gets no arrow,
// since the tap acts at once and opens no editor.
void ChDayScene::add_flag_row(const FlagRow& row) {
    const bool rec = recorded(row.kind);
    add_data(row.task, lg(rec ? row.title_on : row.title_off), rec ? lg(row.subtitle_on) : "--",
             icon(row.image_off, row.image_on, row.image_modern, rec), 0, lg(row.category), 60, 60,
             tint(rec));
}

// The subtitle is dropped for "--" when nothing is recorded, so callers may pass text formatted
// from an empty value. The 1 after the picture asks for the arrow that build_row draws in the
// classic look.
void ChDayScene::add_value_row(int task, const std::string& title, bool rec, const std::string& subtitle,
                               const char* image_off, const char* image_on, const char* image_modern,
                               const char* category) {
    add_data(task, title, rec ? subtitle : "--", icon(image_off, image_on, image_modern, rec), 1,
             lg(category), 60, 60, tint(rec));
}

// The fields come in this order: task, storage key, title when unset, title when set, subtitle
// when set, picture when unset, picture when set, modern picture and category.
const ChDayScene::FlagRow ChDayScene::k_periodstart{
    task_periodstart,      core::keys::sp,    "lg_d_stperiod",   "lg_d_remstperiod", "lg_d_remstperiodi",
    "startperiod_off.png", "startperiod.png", "startperiod.png", "lg_basic"};
// The modern look shows the end of a period with the picture of its start; only the classic
// pictures differ.
const ChDayScene::FlagRow ChDayScene::k_periodend{
    task_periodend,      core::keys::ep,  "lg_d_endperiod",  "lg_d_remendperiod", "lg_d_remendperiodi",
    "endperiod_off.png", "endperiod.png", "startperiod.png", "lg_basic"};
const ChDayScene::FlagRow ChDayScene::k_pill{task_pill,          core::keys::tp,      "lg_d_tookpill",
                                             "lg_d_remtookpill", "lg_d_remtookpilli", "pill_off.png",
                                             "pill.png",         "pill.png",          "lg_protection"};

// A row is hidden only when its preference is exactly 1, so an unset preference leaves it visible.
void ChDayScene::add_flag_rows() {
    const core::Prefs& p = core::prefs();
    if (p.hide_periodstart != 1)
        add_flag_row(k_periodstart);
    if (p.hide_periodend != 1)
        add_flag_row(k_periodend);
    if (p.hide_tookpill != 1)
        add_flag_row(k_pill);
}

// The task depends on the day. On a future day act() takes task_periodstart to mean the note, on
// other days it expects task_note, so the two methods have to change together.
void ChDayScene::add_note_row() {
    const bool rec = recorded(core::keys::no);
    std::string note = stored(core::keys::no);
    if (m_future) {
        // The future day's note keeps its line breaks, and its row carries task 1.
        add_value_row(task_periodstart, lg("lg_d_note"), rec, note, "note_off.png", "note.png", "note.png",
                      "lg_common");
        return;
    }
    // Line breaks become spaces so that the subtitle stays on one line. Only this copy is changed,
    // not the stored note.
    std::replace(note.begin(), note.end(), '\n', ' ');
    std::replace(note.begin(), note.end(), '\r', ' ');
    add_value_row(task_note, lg("lg_d_note"), rec, note, "note_off.png", "note.png", "note.png", "lg_common");
}

void ChDayScene::add_mood_row(const std::string& subtitle) {
    const bool rec = recorded(core::keys::mo);
    // An unrecorded mood reads as 0, which would look like the best one; the tests of rec below
    // keep it grey or off instead. A recorded 50 gives the yellow face and the neutral colour.
    const double v = core::to_number(stored(core::keys::mo)).value_or(0);
    const std::string face = v > 67 ? "mood_red.png" : v > 33 ? "mood_yellow.png" : "mood_green.png";
    const std::string result = v > 67 ? "negativeResult" : v > 33 ? "neutralResult" : "positiveResult";
    add_data(task_mood, lg("lg_mood"), rec ? subtitle : "--",
             look().modern ? image_path(rec ? face : "mood_green.png")
                           : image_path(rec ? face : "mood_off.png"),
             1, lg("lg_measure"), 60, 60, rec ? result : "listItemOff");
}

// The stored codes are the ones onCompleteProtO writes: empty for ovulation, "1" for highly
// fertile, anything else for a negative test.
void ChDayScene::add_ovulation_row() {
    const bool rec = recorded(core::keys::ov);
    const std::string v = stored(core::keys::ov);
    std::string subtitle = "--", image = "day_ovulation_off.png", col = "listItemOff";
    // Since empty is a real answer here, the value may be read only after the entry is known to
    // exist.
    if (rec) {
        subtitle = lg(v.empty() ? "lg_ovulation" : v == "1" ? "lg_hfertile" : "lg_d_opk_negativ");
        image = v.empty() ? "day_ovulation.png" : v == "1" ? "day_ovulation_hf.png" : "day_ovulation_neg.png";
        col = v.empty() ? "positiveResult" : v == "1" ? "neutralResult" : "negativeResult";
    }
    add_data(task_ovulation, lg(rec ? "lg_d_remsetovman" : "lg_d_setovman"), subtitle,
             look().modern ? image_path("day_ovulation.png") : image_path(image), 0, lg("lg_extra"), 60, 60,
             col);
}

// Tells the caller whether the day lies in a pregnancy that does not end on it, and so whether the
// pregnancy rows should lead the list. The cases are tested in the order toggle_pregnancy uses,
// end before start before within, so that the title matches what the tap will do.
bool ChDayScene::add_pregnancy_row(PregnancyText form) {
    const std::string& d = m_day;
    const bool within = core::db_ifpregnant(d) == 1;
    const bool end = recorded(core::keys::pe), start = recorded(core::keys::pr);
    std::string title, subtitle = "---";
    auto day_text = [&] {
        if (form == PregnancyText::due_date)
            return lg("lg_d_predduedate") + core::pred_duedate(core::db_getlastpregnancy(), 0);
        const auto pd = core::calc_pregday(core::db_getlastpregnancy(), d);
        if (!pd)
            return std::string("---");
        // Without a known week the first is assumed. For day 16 in week 3, r is 16 - 14 = 2, and
        // the text receives 16, 2 and 1: the day, the completed weeks and the days beyond them.
        const int w = core::calc_pregweek(pd).value_or(1);
        const int r = *pd - (w - 1) * 7;
        return core::lgformat(lg("lg_tddayweekpreg"), core::numbersToLang(*pd), core::numbersToLang(w - 1),
                              core::numbersToLang(r - 1));
    };
    if (end) {
        title = lg("lg_d_remendpreg");
    } else if (start) {
        title = lg("lg_d_remstartpreg");
        subtitle = day_text();
    } else if (within) {
        title = lg("lg_d_endpregnancy");
        subtitle = day_text();
    } else {
        title = lg("lg_d_startpregnancy");
    }
    const bool marked = end || start || within;
    // The live screen lights the classic picture on the end day only; the
    // older form lights it on every day of a pregnancy.
    const bool lit = form == PregnancyText::due_date ? marked : end;
    add_data(task_pregnancy, title, subtitle,
             look().modern ? image_path("day_babymodewhite.png")
                           : image_path(lit ? "day_babymode.png" : "day_babymode_off.png"),
             0, lg("lg_pregmode"), 60, 60, marked ? "listItemOn" : "listItemOff");
    // An end marked on this day wins over the other two, so the list returns to its normal order
    // on that day.
    return !end && (start || within);
}

void ChDayScene::add_mucus_row() {
    const bool rec = recorded(core::keys::cm);
    const std::string v = stored(core::keys::cm);
    // The stored number counts from 1, so "3" picks the third entry, lg_creamy.
    static const char* const k_mucus[] = {"lg_dry", "lg_sticky", "lg_creamy", "lg_watery", "lg_eggwhite"};
    const int n = int_of(v);
    // The number must also print back to exactly the stored text. "3" passes, but "3.7" is cut to
    // 3, does not match and leaves the subtitle empty.
    const std::string subtitle =
        (n >= 1 && n <= 5 && core::number_text(static_cast<long long>(n)) == v) ? lg(k_mucus[n - 1]) : "";
    add_value_row(task_mucus, lg("lg_d_cervicalmuc"), rec, subtitle, "mucus_off.png", "mucus.png",
                  "mucus.png", "lg_extra");
}

void ChDayScene::add_symptoms_row() {
    const bool rec = recorded(core::keys::sy);
    add_value_row(task_symptoms, lg("lg_sympt"), rec, rec ? symptoms_subtitle(stored(core::keys::sy)) : "",
                  "list_pref_symptoms.png", "list_pref_symptoms_on.png", "symptoms_icon.png", "lg_measure");
}

void ChDayScene::add_photo_row() {
    // The photo counts as recorded when its file exists; no database entry is asked. build_row
    // forms the same file name to show the picture.
    const bool rec = core::fileexists("Images/dphoto-" + m_day + ".jpg");
    add_value_row(task_photo, lg("lg_photo"), rec, lg("lg_d_remtookpilli"), "photo_off.png", "photo_on.png",
                  "photo.png", "lg_common");
}

// The row appears only when the setting asks for it and the day belongs to a pregnancy.
void ChDayScene::add_pregweek_row() {
    if (!app::state().showpregweekinfo || core::db_ifpregnant(m_day) != 1)
        return;
    const auto pd = core::calc_pregday(core::db_getlastpregnancy(), m_day);
    const int w = core::calc_pregweek(pd).value_or(1);
    // Kept for act(), which opens the information on this week when the row is tapped.
    m_pregweek = w;
    add_data(task_pregweek, core::numbersToLang(w) + ". " + lg("lg_d_pregweek"), lg("lg_d_pregweekinfo"),
             "graphics/theme0/day_babymode.png", 1, lg("lg_pregmode"));
}

// The order of the calls sets the ids and the order of rows within a category. The subtitles come
// from the functions in texts, so the same rows can be built with other wordings.
bool ChDayScene::add_value_rows(const ValueTexts& texts, PregnancyText form) {
    const core::Prefs& p = core::prefs();
    if (p.hide_temperature != 1)
        add_value_row(task_temperature, lg("lg_tempfull"), recorded(core::keys::ba),
                      texts.temperature(stored(core::keys::ba), p.temperature), "temp_off.png", "temp.png",
                      "temp.png", "lg_measure");
    if (p.hide_weight != 1)
        add_value_row(task_weight, lg("lg_weight"), recorded(core::keys::we),
                      texts.weight(stored(core::keys::we), p.weight), "weight_off.png", "weight.png",
                      "weight.png", "lg_measure");
    if (p.hide_note != 1)
        add_note_row();
    if (p.hide_mood != 1)
        add_mood_row(texts.mood(stored(core::keys::mo)));
    if (p.hide_bloodflow != 1)
        add_value_row(task_bloodflow, lg("lg_bloodflow"), recorded(core::keys::bf),
                      texts.bloodflow(stored(core::keys::bf)), "bloodflow_off.png", "bloodflow.png",
                      "bloodflow.png", "lg_extra");
    if (p.hide_manovulation != 1)
        add_ovulation_row();
    // Stays false when the pregnancy row is hidden, so the categories then keep their normal order
    // even on a day of a pregnancy.
    bool pregnant_order = false;
    if (p.hide_pregmode != 1)
        pregnant_order = add_pregnancy_row(form);
    if (p.hide_cervical != 1)
        add_mucus_row();
    if (p.hide_symptoms != 1)
        add_symptoms_row();
    return pregnant_order;
}

// Fills m_data from the database and the preferences. It expects m_day, m_future and the default
// category order to be set, because it may replace that order at its end.
void ChDayScene::read_rows() {
    const core::Prefs& p = core::prefs();
    const bool modern = look().modern;
    const std::string& d = m_day;

    // A future day offers only its note and, during a pregnancy, the week information, since
    // nothing can have been recorded for it yet.
    if (m_future) {
        if (p.hide_note != 1)
            add_note_row();
        add_pregweek_row();
        return;
    }

    add_flag_rows();
    // "1" is a negative test and any other recorded value a positive one, matching the "1" and "2"
    // that onCompleteProtPT writes.
    if (p.hide_pregtest != 1) {
        const bool rec = recorded(core::keys::pt);
        const std::string v = rec ? stored(core::keys::pt) : "";
        add_data(task_pregtest, lg(rec ? "lg_pregtest_remove" : "lg_pregtest"),
                 rec ? lg(v == "1" ? "lg_pregtest_negative" : "lg_pregtest_positive") : "--",
                 modern ? image_path("p_test.png") : image_path("ptest_none.png"), 0, lg("lg_protection"), 60,
                 60, rec ? (v == "1" ? "negativeResult" : "positiveResult") : "listItemOff");
    }
    if (p.hide_intimate != 1) {
        // Every intercourse entry of the day, through the core library's handle.
        const auto rows = core::db().query(
            "SELECT protected, orgasm FROM multisex WHERE userid = ? AND day = ?", {p.actuserid, d});
        const std::size_t n = rows.size();
        // Both start false on a day without entries. Otherwise they start true and a single entry
        // that does not qualify turns them false for good.
        bool all_protected = n > 0, all_orgasm = n > 0;
        for (const auto& r : rows) {
            const std::string prot = r.count("protected") ? r.at("protected") : "";
            const std::string org = r.count("orgasm") ? r.at("orgasm") : "";
            // Either "1" or "p" marks an entry as protected; a missing column reads as empty and
            // so as unprotected.
            all_protected = all_protected && (prot == "1" || prot == "p");
            all_orgasm = all_orgasm && org == "1";
        }
        std::string subtitle = modern ? "" : "--";
        std::string image;
        if (n > 0) {
            // The protected text needs every entry to be protected. With two entries of which one
            // is not, the general text is shown, followed by " x2".
            subtitle = all_protected ? lg("lg_d_remintimate3")
                                     : lg(modern ? "lg_d_remintimate2" : "lg_d_remtookpilli");
            if (n > 1)
                subtitle += " x" + std::to_string(n);
        }
        const bool multi = n > 1;
        // The modern pictures tell protection, orgasm and number apart; the classic ones know only
        // protection and number. An empty day shares its modern picture with a single plain entry,
        // and the tint separates the two.
        if (modern) {
            if (n == 0)
                image = "action_heart.png";
            else if (all_protected && all_orgasm)
                image = multi ? "action_heart_multi_prot_o.png" : "action_heart_prot_o.png";
            else if (all_protected)
                image = multi ? "action_heart_prot_multi.png" : "action_heart_prot.png";
            else if (all_orgasm)
                image = multi ? "action_heart_multi_o.png" : "action_heart_o.png";
            else
                image = multi ? "action_heart_multi.png" : "action_heart.png";
        } else if (n == 0) {
            image = "sex_off.png";
        } else if (all_protected) {
            image = multi ? "sex_prot_multi.png" : "sex_prot.png";
        } else {
            image = multi ? "sex_multi.png" : "sex.png";
        }
        add_data(task_intimate, lg(n > 0 ? "lg_d_remintimate" : "lg_d_intimate"), subtitle, image_path(image),
                 0, lg("lg_common"), 60, 60, tint(n > 0));
    }
    // Static, since the four functions do not depend on the day or on the scene.
    static const ValueTexts k_texts{temperature_subtitle, weight_subtitle, mood_subtitle, bloodflow_subtitle};
    const bool pregnant_order = add_value_rows(k_texts, PregnancyText::pregnancy_day);
    if (p.hide_photo != 1)
        add_photo_row();
    if (p.hide_cervix != 1) {
        const bool rec = recorded(core::keys::ce);
        add_value_row(task_cervix, lg("lg_cv_name"), rec, rec ? cervix_subtitle(stored(core::keys::ce)) : "",
                      "day_cervix_off.png", "day_cervix_on.png", "cervix_icon.png", "lg_extra");
    }
    add_pregweek_row();
    // Done after all rows are read. It changes only the order of the category names, which build()
    // copies into the list afterwards.
    if (pregnant_order)
        use_pregnant_order();
}

// Puts the pregnancy category first and the basic one last. The names are the translated texts
// that the rows carry as their category, so both sides must use the same keys.
void ChDayScene::use_pregnant_order() {
    m_order_names = {lg("lg_pregmode"),
                     lg("lg_common"),
                     lg("lg_measure"),
                     lg("lg_extra"),
                     lg("lg_protection"),
                     lg("lg_basic"),
                     ""};
}

// ---- Building -------------------------------------------------------------

std::string ChDayScene::title() const {
    // The separator follows the language number: for 1, 3 and 5 the title reads like "5 May 2024",
    // for the others like "5. May 2024". The modern look takes the short month names.
    const app::RunState& s = app::state();
    const int lang = l10n::actlanguage_number();
    const std::string sep = (lang == 1 || lang == 3 || lang == 5) ? " " : ". ";
    const auto& lists = l10n::option_lists();
    const std::string month =
        l10n::option_entry(look().modern ? lists.monthList_short : lists.monthlist, s.showmonth);
    return core::numbersToLang(s.choosedday) + sep + month + " " + core::numbersToLang(s.showyear);
}

void ChDayScene::build(Group& view, const Json&) {
    const Look l = look();
    const bool modern = l.modern;
    if (l.ends_busy)
        native::setActivityIndicator(native::Indicator::off);
    const app::RunState& s = app::state();
    // The shown day comes from the run state and not from the params, which is why showanotherday
    // only has to change that state and reload the scene.
    m_day = core::create_fdate(s.showyear, s.showmonth, s.choosedday);
    // The keys are compared as text, which works only while they sort in the order of the dates.
    // Today itself is not a future day.
    m_future = m_day > core::today_key();
    // Emptied first, so that a rebuild neither doubles the rows nor continues the old ids.
    m_data.clear();
    // Set before the rows are read, because a running pregnancy replaces this order from within
    // read_rows.
    m_order_names = {lg("lg_basic"),
                     lg("lg_common"),
                     lg("lg_protection"),
                     lg("lg_measure"),
                     lg("lg_extra"),
                     lg("lg_pregmode"),
                     ""};
    if (l.aspect_text)
        ui::kit().font_resize = font_resize();
    const Rgba black{0, 0, 0, 255};
    if (l.black) {
        for (const ObjectPtr& child : view.children())
            if (child->name == "background")
                child->setFillColor(0, 0, 0, 255);
    }
    read_rows();
    if (m_future && !modern)
        m_order_names = {lg("lg_common")};

    const std::string folder = modern ? "theme50" : "theme0";
    ui::tableView::ListOptions options;
    // The list and build_row see a row only through these keys. A new field of Row that they need
    // must be added here as well.
    for (const Row& r : m_data)
        options.data.push_back({{"title", r.title},
                                {"subtitle", r.subtitle},
                                {"image", r.image},
                                {"moreimg", r.moreimg},
                                {"category", r.category},
                                {"idtask", r.idtask},
                                {"imageW", r.imageW},
                                {"imageH", r.imageH},
                                {"imageCol", r.imageCol},
                                {"id", r.id}});
    options.defaultImage = "graphics/" + folder + "/listItemBg.png";
    options.over = "graphics/" + folder + "/listItemBg_over.png";
    options.onRelease = [this](const TouchEvent& e) { return listButtonRelease(e); };
    options.top = 100;
    options.bottom = 150;
    options.cat = "category";
    // The list is given a pointer to this member, so the order must stay in the scene for as long
    // as the list uses it; a local vector would be gone after build().
    m_order.clear();
    for (const auto& name : m_order_names)
        m_order.emplace_back(name);
    options.order = &m_order;
    options.preventCategoryHeaders = modern;
    options.isDerirHeader = modern;
    options.backgroundColor = l.black ? black : ui::rgba(core::theme().listbackcolor);
    options.useDefaultCells = true;
    options.callback = [this](const Json& row) { return build_row(row); };
    m_list = ui::tableView::newList(std::move(options));
    if (m_list && m_list->group()) {
        view.insert(2, m_list->group());
        // Must follow the creation of the list, as it scrolls the list just made.
        restore_position();
    }

    const double w = ui::visible_width();
    if (m_future) {
        TextOptions o;
        o.text = lg("lg_d_futurenotes");
        o.fontSize = 30 * (l.aspect_text ? font_resize() : 1);
        o.align = TextAlign::center;
        TextPtr t = Display::newText(&view, o);
        if (l.plain_futurenote) {
            t->setTextColor(255, 255, 255, 90);
        } else {
            // The list's text colour; the flat theme's list text is white
            // on its light page, so it takes the theme's own dark one.
            const auto& th = core::theme();
            const Rgba c = l.modern ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor))
                                    : ui::rgba(th.listtextcolor);
            t->setTextColor(c.r, c.g, c.b, c.a);
            // Shrinks the text in steps of 0.05 until it fills at most 90% of the content width.
            // With 640 units the limit is 576: a text of 800 still measures 600 at 0.75, goes to
            // 0.7 and stops there with 560. The lower bound of about 0.1 ends the loop for extreme
            // texts.
            for (double scale = 1; t->width() * scale > Display::metrics().contentWidth * 0.9 && scale > 0.1;
                 scale -= 0.05)
                t->xScale = t->yScale = scale - 0.05;
        }
        t->x = ui::min_vis_x() + w / 2;
        // Places the text below the last row, counting 100 units for each: with two rows it stands
        // at 530.
        t->y = 100 + 150 + 100.0 * static_cast<double>(m_data.size()) + 80;
        t->name = "futurenotes";
    }

    // The banner box at the bottom of the visible area.
    const double banner = app::state().bannerHeight;
    // Measured from the bottom of the visible area, not of the content, so the box sits on the
    // real screen edge. It is added after the list and covers the rows that scroll beneath it.
    const double box_top = ui::min_vis_y() + ui::visible_height() - banner;
    auto box = Display::newRect(&view, ui::min_vis_x(), box_top, w, banner);
    if (l.black)
        box->setFillColor(0, 0, 0, 255);
    else
        ui::fill_with(*box, core::theme().listadbottombox);
    box->name = "banner box";
    if (!modern) {
        ImagePtr ad = Display::newImage(box->parent(), "graphics/theme0/pelun-ad.png", Folder::Resource);
        if (ad) {
            ad->x = ui::min_vis_x() + w / 2;
            ad->y = box_top + banner / 2;
            ad->alpha = 0.1;
        }
    }
    build_title_controls(view);
}

void ChDayScene::restore_position() {
    // The kept position returns within 30 s of the last row tap.
    const auto& kept = handover().myDayListScrollToTime;
    // A future day starts at the top, and so does a day opened before any row was tapped. A tap at
    // second 1000 still counts at 1029, but no longer at 1030.
    if (m_list && !m_future && kept && core::now_seconds() - *kept < 30)
        m_list->setYPos(app::state().myDayListScrollTo);
}

// The two looks draw different controls, but both lead to showanotherday and trashBtnRelease. The
// object names are the same in both as well.
void ChDayScene::build_title_controls(Group& view) {
    const bool modern = look().modern;
    const double y = ui::kit().movenavbarfromtop;
    const double left = ui::min_vis_x(), w = ui::visible_width();
    // Turns a plain function into a touch listener that acts when the finger lifts and reports
    // every phase as handled.
    auto handler = [](std::function<void()> fn) {
        return [fn = std::move(fn)](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                fn();
            return true;
        };
    };
    if (!modern) {
        auto button = [&](const std::string& file, double x, bool mirror, std::function<void()> fn,
                          const char* name) {
            ui::ButtonOptions options;
            options.parent = &view;
            options.defaultFile = file;
            options.onRelease = [fn](const TouchEvent&) {
                fn();
                return true;
            };
            GroupPtr b = ui::newImageButton(options);
            b->x = x;
            b->y = y;
            // Both directions share one picture; the negative scale flips it for the next day.
            if (mirror)
                b->xScale = -1;
            b->name = name;
        };
        button(
            "graphics/theme0/redarrow.png", left + w / 2 - 250, false,
            [this] { showanotherday(Direction::back); }, "previous day");
        button(
            "graphics/theme0/redarrow.png", left + w / 2 + 250, true,
            [this] { showanotherday(Direction::forward); }, "next day");
        button(
            core::theme().listtrashbtn, left + w - 60, false, [this] { trashBtnRelease(); }, "trash");
        return;
    }
    // The two controls split the room between the first third of the width and the trash into
    // three equal gaps. With 640 units from 0 the room runs from 213 to 580, a gap is 122, and the
    // controls stand at about 336 and 458.
    const double box_right = left + w / 3;
    const double trash_x = left + w - 60;
    const double gap = (trash_x - box_right) / 3;
    auto arrow_control = [&](double x, bool mirror, const std::string& label, std::function<void()> fn,
                             const char* name) {
        GroupPtr g = Display::newGroup();
        view.insert(g);
        ImagePtr arrow =
            Display::newImageRect(g.get(), ui::theme50_folder() + "cal_arrow.png", Folder::Resource, 30, 40);
        if (arrow) {
            arrow->x = mirror ? 40 : -40;
            if (mirror)
                arrow->xScale = -1;
            ui::fill_with(*arrow, ui::derir().chDayArrows);
        }
        TextOptions o;
        o.text = label;
        o.font = app::state().systemFontBold;
        o.fontSize = 26;
        TextPtr t = Display::newText(g.get(), o);
        const Rgba c = ui::rgba(ui::derir().chDayArrows);
        t->setTextColor(c.r, c.g, c.b, c.a);
        // The label starts a small gap from its arrow's inner edge and runs
        // towards the other control, so a long word (German "Zurück") never
        // touches its arrow; one longer than its half of the room between
        // the two arrows is made smaller.
        const double arrow_inner = 40 - 15, label_gap = 8;
        // With a gap of 122 this gives (122 + 34 - 12) / 2 = 72 units for each label, where 12 is
        // the space kept between the two. A word 90 units wide is scaled to 0.8.
        const double room = (gap + 2 * (arrow_inner - label_gap) - 12) / 2;
        if (t->width() > room && t->width() > 0)
            t->xScale = t->yScale = room / t->width();
        t->anchorX = mirror ? 1 : 0;
        t->x = mirror ? arrow_inner - label_gap : label_gap - arrow_inner;
        // An invisible rectangle takes the touches for arrow and label together, so the target is
        // 180 by 80 units however short the word is. Without isHitTestable a hidden object would
        // receive no touches.
        auto area = Display::newRect(g.get(), -90, -40, 180, 80);
        area->isVisible = false;
        area->isHitTestable = true;
        area->addTouchListener(handler(std::move(fn)));
        g->x = x;
        g->y = y;
        g->name = name;
    };
    // A language without this text would leave the arrow unlabelled, so the English word stands
    // in.
    const std::string prev = lg("lg_prev").empty() ? "Prev" : lg("lg_prev");
    const std::string next = lg("lg_next").empty() ? "Next" : lg("lg_next");
    arrow_control(
        box_right + gap, false, prev, [this] { showanotherday(Direction::back); }, "previous day");
    arrow_control(
        box_right + 2 * gap, true, next, [this] { showanotherday(Direction::forward); }, "next day");
    ImagePtr trash =
        Display::newImageRect(&view, ui::theme50_folder() + "trash.png", Folder::Resource, 50, 56);
    if (trash) {
        trash->x = trash_x;
        trash->y = y;
        ui::fill_with(*trash, ui::derir().trashButton);
        trash->name = "trash";
        trash->addTouchListener(handler([this] { trashBtnRelease(); }));
    }
}

// Called by the list with the Json that build() made for a row. The group uses coordinates from
// the row's own corner, with y 50 as the middle line of the icon.
ObjectPtr ChDayScene::build_row(const Json& row) {
    const Look l = look();
    const bool modern = l.modern;
    const core::ThemeColours& th = core::theme();
    // Text runs from the right only when the look follows the language; the fixed look keeps its
    // left-hand layout in every language.
    const bool rtl = l.language_forms && l10n::mirrored_layout();
    auto shown = [&](const std::string& text) { return l.language_forms ? core::numbersToLang(text) : text; };
    const double text_factor = l.aspect_text ? font_resize() : 1;
    const double w = ui::visible_width();
    GroupPtr group = Display::newGroup();
    const std::string image = row.value("image", std::string());
    double iw = 60, ih = 60;
    if (modern) {
        iw = row.value("imageW", 60.0);
        ih = row.value("imageH", 60.0);
        // The longer side becomes 60 and the shape is kept: 90 by 45 turns into 60 by 30. The
        // classic look ignores the given size and draws 60 by 60.
        const double longer = std::max(iw, ih);
        if (longer > 0) {
            iw = iw * 60 / longer;
            ih = ih * 60 / longer;
        }
    }
    const double icon_x = rtl ? w - 70 : 70;
    ImagePtr icon = Display::newImageRect(group.get(), image, Folder::Resource, iw, ih);
    if (icon) {
        icon->x = icon_x;
        icon->y = 50;
        // The single modern picture shows the state of the row only through this colour.
        if (modern)
            ui::fill_with(*icon, role(row.value("imageCol", std::string("listItemOff"))));
        icon->name = "icon";
    }
    // On the black rows of the fixed look the text is white in every theme.
    const Rgba colour = l.black  ? Rgba{255, 255, 255, 255}
                        : modern ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor))
                                 : ui::rgba(th.listtextcolor);
    TextOptions o;
    o.text = shown(row.value("title", std::string()));
    o.font = app::state().systemFontBold;
    o.fontSize = (l.aspect_text ? 30 : 32) * text_factor;
    TextPtr title = Display::newText(group.get(), o);
    title->setTextColor(colour.r, colour.g, colour.b, colour.a);
    title->anchorX = rtl ? 1 : 0;
    title->x = rtl ? w - 130 : 130;
    title->y = 32;
    title->name = "title";

    // The subtitle is shortened from its end until it fits.
    const std::string full = shown(row.value("subtitle", std::string()));
    o.text = full;
    o.font = app::state().systemFont;
    o.fontSize = 24 * text_factor;
    TextPtr sub = Display::newText(group.get(), o);
    sub->setTextColor(colour.r, colour.g, colour.b, colour.a * 0.8);
    // Leaves 130 units for the icon side and 70 at the other end, where the classic arrow stands.
    const double room = w - 200;
    if (l.language_forms && sub->width() > room) {
        std::string text = full;
        while (!text.empty() && sub->width() > room) {
            // Drop one whole UTF-8 character from the end.
            do
                text.pop_back();
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80);
            // Removing the last bytes can leave the first byte of a cut character, as with the two
            // bytes of "ü"; it goes too, or the text would end in half a character.
            if (!text.empty() && (static_cast<unsigned char>(text.back()) & 0x80))
                text.pop_back();
            // The dots go only into the shown text, not into the string being cut, so they do not
            // pile up from one pass to the next.
            sub->setText(text + "...");
        }
    }
    sub->anchorX = rtl ? 1 : 0;
    sub->x = title->x;
    sub->y = 68;
    sub->name = "subtitle";
    // With a large text factor (tall phones) the two lines would touch; they
    // then move apart evenly, still inside the row.
    ui::keep_apart(*title, *sub);

    if (!modern && row.value("moreimg", 0) == 1) {
        ImagePtr more = Display::newImage(group.get(), "graphics/theme0/list_more.png", Folder::Resource);
        if (more) {
            more->x = rtl ? 40 : w - 40;
            more->y = 50;
            more->alpha = 0.5;
            // The arrow picture is white; it takes the list's text colour
            // so that it shows on the light rows of the classic themes.
            more->setFillColor(colour.r, colour.g, colour.b, colour.a);
            if (rtl)
                more->xScale = -1;
        }
    }
    // The photo row also shows the picture itself, once its file is there.
    if (row.value("idtask", 0) == task_photo) {
        const std::string file = "Images/dphoto-" + m_day + ".jpg";
        if (core::fileexists(file)) {
            ImagePtr photo = Display::newImage(group.get(), file, Folder::Documents);
            if (photo && photo->width() > 0 && photo->height() > 0) {
                // The longer side becomes 70 units and the height is then flattened by 1.2: a
                // photo of 400 by 300 is drawn 70 wide and about 44 high.
                const double scale = 70 / std::max(photo->width(), photo->height());
                photo->xScale = scale;
                photo->yScale = scale / 1.2;
                photo->x = modern ? w / 2 : (rtl ? icon_x - 80 : icon_x + 80);
                photo->y = 50;
                photo->name = "photo";
                // In the classic look the photo stands next to the icon, so both lines of text
                // move 80 units away from it. In the modern look it stands in the middle of the
                // row and the text keeps its place.
                if (!modern)
                    title->x += rtl ? -80 : 80, sub->x = title->x;
            }
        }
    }
    return group;
}

// ---- Actions ----------------------------------------------------------------

bool ChDayScene::listButtonRelease(const TouchEvent& event) {
    // A release that belongs to no row gives no id and is reported as not handled.
    const std::optional<int> id = ui::tableView::released_row_id(event);
    if (!id)
        return false;
    choose_row(*id);
    return true;
}

// Entry point for a tapped row. An id that matches none of the present rows is ignored.
void ChDayScene::choose_row(int id) {
    auto row = std::find_if(m_data.begin(), m_data.end(), [&](const Row& r) { return r.id == id; });
    if (row == m_data.end())
        return;
    // Position and time are noted before act(), because the action may take the scene down and the
    // list with it. restore_position reads them when the day is opened again.
    if (m_list)
        app::state().myDayListScrollTo = m_list->getyVal();
    handover().myDayListScrollToTime = core::now_seconds();
    core::audiotap();
    const Row chosen = *row; // the rows go with the screen
    act(chosen);
}

// Sets the flag when it is missing and removes it when it is there, then returns to the calendar.
// The opposite flag, if one is given, is deleted in both cases, so that a day cannot be start and
// end of a period at once.
void ChDayScene::toggle_flag(const std::string& kind, const std::string& other, bool writes_change,
                             std::optional<char> reminder) {
    bool stored = true;
    if (core::db_ifset(m_day, kind) == 1) {
        stored = core::db_delete(m_day, kind);
    } else {
        stored = core::db_insert(m_day, kind, "");
        // The hook is set only after a successful insert, and only when some reminder is active
        // but this one is not. With "6" active, a new period start asks for "period"; with nothing
        // active, nothing is asked.
        const std::string& active = core::prefs().actnotification;
        if (stored && reminder && !active.empty() && active.find(*reminder) == std::string::npos)
            handover().triggerDerirHook = *reminder == '1' ? "period" : "pill";
    }
    // The delete stands on the left of the && so that it runs even when the first write failed.
    if (!other.empty())
        stored = core::db_delete(m_day, other) && stored;
    if (!stored_or_told(stored))
        return;
    if (writes_change)
        core::saveanychange("1");
    gotocalendar(core::scenes::pelun);
}

// Hands its argument back, so callers can test a write and report its failure in one condition.
// Each write of this screen goes through it before the scene is left.
bool ChDayScene::stored_or_told(bool stored) {
    // A write the database refused: the day screen stays as it was and says
    // so, instead of going back to the calendar as if it had been stored.
    if (!stored) {
        // act() may have set this before the write; it is taken back, since nothing was recorded.
        handover().specialAdShow = false;
        tell_not_saved();
    }
    return stored;
}

// Works on a copy of the row, as most branches remove the scene that owns the rows.
void ChDayScene::act(const Row& row) {
    // On a future day task_periodstart stands for the note row, so this test must come before the
    // switch, which would otherwise mark a period start.
    if (m_future) {
        if (row.idtask == task_periodstart)
            gotocalendar(core::scenes::note);
        else if (row.idtask == task_pregweek)
            gotocalendar(open_showpregweek(m_pregweek));
        return;
    }
    switch (row.idtask) {
    case task_periodstart:
        // Set before the toggle, which leaves the scene when it succeeds.
        handover().specialAdShow = true;
        toggle_flag(core::keys::sp, core::keys::ep, true, '1');
        return;
    case task_periodend:
        handover().specialAdShow = true;
        toggle_flag(core::keys::ep, core::keys::sp, false, '1');
        return;
    case task_pill:
        toggle_flag(core::keys::tp, "", false, '6');
        return;
    case task_pregtest:
        // A recorded result is removed at once. Otherwise nothing is written until the question is
        // answered in onCompleteProtPT.
        if (core::db_ifset(m_day, core::keys::pt) == 1) {
            if (stored_or_told(core::db_delete(m_day, core::keys::pt)))
                gotocalendar(core::scenes::pelun);
        } else {
            ask(lg("lg_pregtest"), "", {lg("lg_pregtest_negative"), lg("lg_pregtest_positive")},
                [this](const Event& e) { onCompleteProtPT(e); });
        }
        return;
    case task_ovulation:
        ask_ovulation(true);
        return;
    case task_pregnancy:
        toggle_pregnancy(true);
        return;
    case task_intimate: {
        handover().specialAdShow = true;
        const auto n = core::db().scalar("SELECT COUNT(*) FROM multisex WHERE userid = ? AND day = ?",
                                         {core::prefs().actuserid, m_day});
        // A day that has entries opens the list of them. An empty day gets a plain entry first,
        // and the editor opens directly on it.
        if (n && *n != "0") {
            gotocalendar(core::scenes::multisex);
            return;
        }
        // Read before the insert, so that a value unchanged afterwards shows that no new entry
        // came about.
        const long long before = core::db_count_multisex(m_day);
        if (!stored_or_told(core::db_insert_multisex(m_day, "", "0", "0", "0", "0")))
            return;
        const long long created = core::db_count_multisex(m_day);
        // Only an insert that took place hands an entry to the editor; a
        // failed one leaves the editor nothing it could delete.
        const bool made = created != 0 && created != before;
        gotocalendar(open_multisex_edit(made ? created : 0, made));
        return;
    }
    case task_temperature:
        gotocalendar(core::scenes::temp);
        return;
    case task_weight:
        gotocalendar(core::scenes::weight);
        return;
    case task_note:
        gotocalendar(core::scenes::note);
        return;
    case task_mood:
        gotocalendar(core::scenes::mood);
        return;
    case task_bloodflow:
        gotocalendar(core::scenes::bflow);
        return;
    case task_mucus:
        gotocalendar(core::scenes::mucus);
        return;
    case task_symptoms:
        gotocalendar(core::scenes::symptoms);
        return;
    case task_pregweek:
        gotocalendar(open_showpregweek(m_pregweek));
        return;
    case task_photo:
        gotocalendar(core::scenes::photo);
        return;
    case task_cervix:
        gotocalendar(core::scenes::cervix);
        return;
    default:
        return;
    }
}

// The index follows the order of the two buttons in act(): 1 stores "1" for negative, 2 stores "2"
// for positive. A dialog closed in another way writes nothing.
void ChDayScene::onCompleteProtPT(const Event& event) {
    if (event.text("action") != "clicked")
        return;
    const int index = event.data.value("index", 0);
    if (index != 1 && index != 2)
        return;
    if (stored_or_told(core::db_insert(m_day, core::keys::pt, index == 1 ? "1" : "2")))
        gotocalendar(core::scenes::pelun);
}

// A recorded value is removed without a question, and this path does not note a change.
// writes_change is only passed on to the answer.
void ChDayScene::ask_ovulation(bool writes_change) {
    if (core::db_ifset(m_day, core::keys::ov) == 1) {
        if (stored_or_told(core::db_delete(m_day, core::keys::ov)))
            gotocalendar(core::scenes::pelun);
        return;
    }
    ask(lg("lg_d_setovman"), "", {lg("lg_hfertile"), lg("lg_ovulation"), lg("lg_d_opk_negativ")},
        [this, writes_change](const Event& e) { onCompleteProtO(e, writes_change); });
}

// The order of the tests decides what a tap means: a marked end is removed first, then a marked
// start. A day within a pregnancy becomes its end, and any other day becomes a start.
void ChDayScene::toggle_pregnancy(bool writes_change) {
    bool stored = true;
    if (core::db_ifset(m_day, core::keys::pe) == 1)
        stored = core::db_delete(m_day, core::keys::pe);
    else if (core::db_ifset(m_day, core::keys::pr) == 1)
        stored = core::db_delete(m_day, core::keys::pr);
    else if (core::db_ifpregnant(m_day) == 1)
        stored = core::db_insert(m_day, core::keys::pe, "");
    else
        stored = core::db_insert(m_day, core::keys::pr, "");
    if (!stored_or_told(stored))
        return;
    if (writes_change)
        core::saveanychange("1");
    gotocalendar(core::scenes::pelun);
}

void ChDayScene::onCompleteProtO(const Event& event, bool writes_change) {
    if (event.text("action") != "clicked")
        return;
    const int index = event.data.value("index", 0);
    // Follows the order of the buttons in ask_ovulation: highly fertile, ovulation, negative. The
    // second answer stores the empty text, which add_ovulation_row reads as ovulation.
    static const char* const k_values[] = {"1", "", "2"};
    // Must come before the array is read, because the index comes from the event and is 0 when
    // missing.
    if (index < 1 || index > 3)
        return;
    if (!stored_or_told(core::db_insert(m_day, core::keys::ov, k_values[index - 1])))
        return;
    if (writes_change)
        core::saveanychange("1");
    gotocalendar(core::scenes::pelun);
}

// Leads to whichever scene the change names, not only to the calendar. The listeners go first so
// that no further tap arrives during the change, and the scene name is read before the change is
// moved away.
void ChDayScene::gotocalendar(app::SceneChange change) {
    core::audiotap();
    remove_listeners();
    checkforbackup(change.scene);
    removeall();
    app::change_scene_soon(std::move(change));
}

// Only the way to the main scene may bring up the reminder, so opening an editor is not
// interrupted.
void ChDayScene::checkforbackup(const std::string& scene) {
    if (scene != core::scenes::pelun)
        return;
    const double last = core::to_number(core::db_getvaluepref(0, core::keys::lb, "0")).value_or(0);
    // 5184000 seconds are 60 days. Without a stored time the value is 0, so the reminder comes at
    // the first chance.
    if (last + 5184000 < core::now_seconds()) {
        core::savelastbackup();
        native::showAlert(lg("lg_rembackup"), lg("lg_rembackup2"), {lg("lg_ok")});
    }
}

// Nothing is written here: the entries of this screen are stored at the moment they are tapped.
void ChDayScene::backBtnRelease() {
    core::audiotap();
    checkforbackup(core::scenes::pelun);
    const bool modern = look().modern;
    removeall(app::RemoveReason::nocleanskip);
    app::change_scene_soon(
        {core::scenes::pelun, modern ? app::SceneEffect::none : app::SceneEffect::moveFromLeft});
}

// Adds or takes 24 hours from noon. On a day when the clock changes the result lies at 11 or 13
// o'clock, still on the wanted date; from midnight it could miss it. localtime_r carries over
// months and years, so 31 December leads to 1 January.
void ChDayScene::showanotherday(Direction direction) {
    app::RunState& s = app::state();
    std::time_t t = local_noon(s.showyear, s.showmonth, s.choosedday);
    t += direction == Direction::back ? -86400 : 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    // The run state is updated before the reload, because build() takes the day from it.
    s.showyear = tm.tm_year + 1900;
    s.showmonth = tm.tm_mon + 1;
    s.choosedday = tm.tm_mday;
    core::audiotap();
    checkforbackup(core::scenes::pelun);
    removeall(app::RemoveReason::nocleanskip);
    // The scene changes to itself, so the reload mark goes with it.
    app::change_scene_soon({core::scenes::chday, app::SceneEffect::none, app::SceneMark::reload});
}

void ChDayScene::trashBtnRelease() {
    core::audiotap();
    // Cancel is button 1 and confirm button 2; onComplete depends on this order.
    ask(lg("lg_delday"), lg("lg_delday2"), {lg("lg_cancel"), lg("lg_confirm")},
        [this](const Event& e) { onComplete(e); });
}

// The kinds of entry that the trash removes from the day. A new kind has to be added here, or it
// would remain after the day is emptied.
std::vector<std::string> ChDayScene::deleted_kinds() const {
    return {core::keys::sp, core::keys::ep, core::keys::tp, core::keys::hs, core::keys::ba, core::keys::we,
            core::keys::no, core::keys::mo, core::keys::bf, core::keys::ov, core::keys::pr, core::keys::pe,
            core::keys::cm, core::keys::sy, core::keys::ce, core::keys::pt};
}

// Deletes the entries only for the second button. The tap sound also comes with a cancel.
void ChDayScene::onComplete(const Event& event) {
    if (event.text("action") != "clicked")
        return;
    core::audiotap();
    if (event.data.value("index", 0) != 2)
        return;
    bool stored = true;
    // A refused delete does not stop the loop: the remaining kinds are still tried, and the single
    // failure is kept for the message afterwards.
    for (const std::string& kind : deleted_kinds())
        stored = core::db_delete(m_day, kind) && stored;
    if (!stored_or_told(stored))
        return;
    removeall();
    app::change_scene_soon(core::scenes::pelun);
}

// Suspending saves through the shell and leaves the scene standing; resuming always takes it down
// and builds a scene anew. Other system events are ignored.
void ChDayScene::onSystemEvent(const Event& event) {
    const std::string type = event.text("type");
    if (type == "applicationSuspend") {
        // The indicator lit here is switched off on resume, unless a restore has started and takes
        // over.
        if (app::state().admobad_loading == 0)
            native::setActivityIndicator(native::Indicator::on);
        app::shell_host().dowhenappexit();
        return;
    }
    if (type != "applicationResume")
        return;
    removeall(app::RemoveReason::nocleanskip);
    // The restore leads on to the next scene; it does not run while the
    // entry just recorded may not have reached the server.
    if (core::restore_on_resume([] { app::shell_host().loadautobackup(); }) == core::ResumeRestore::started)
        return;
    native::setActivityIndicator(native::Indicator::off);
    // After the lock question either the password screen or a fresh day screen follows. The new
    // day screen reads its rows again, so it shows what is stored by then.
    const bool lock = app::shell_host().shouldShowPasswordScreen(scene_name());
    core::audiotap();
    app::change_scene_soon(lock ? core::scenes::getpassword : core::scenes::chday);
}

// The list is cleaned up before the pointer is dropped. A second call finds it empty and does
// nothing.
void ChDayScene::on_remove(app::RemoveReason) {
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace day
