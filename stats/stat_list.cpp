/*
 * The history list (see stat_list.h): reading the entries, their row texts
 * and icons, merging and order, the mail text, and the screen.
 */
#include "stats/stat_list.h"

#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "stats/mail.h"
#include "stats/units.h"
#include "ui/button.h"
#include "ui/kit.h"
#include "ui/navbar.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <unordered_map>

namespace stats {

using namespace platform;
using l10n::lg;

// The texts and picture paths that every row of a kind shares, looked up
// once for a whole list rather than once for each of its thousands of rows.
class RowCache {
  public:
    explicit RowCache(bool theme50)
        : m_folder(theme50 ? ui::theme50_folder() : std::string("graphics/theme0/")) {}
    const std::string& text(const char* key) {
        auto [it, fresh] = m_texts.try_emplace(key, nullptr);
        if (fresh)
            it->second = &lg(key);
        return *it->second;
    }
    // A picture of the current look's folder, and one of the classic folder.
    const std::string& icon(const char* name) { return path(m_icons, m_folder, name); }
    const std::string& classic(const char* name) { return path(m_classic, "graphics/theme0/", name); }

  private:
    using Paths = std::unordered_map<const char*, std::string>;
    static const std::string& path(Paths& paths, const std::string& folder, const char* name) {
        auto [it, fresh] = paths.try_emplace(name);
        if (fresh)
            it->second = folder + name + ".png";
        return it->second;
    }
    std::string m_folder;
    std::unordered_map<const char*, const std::string*> m_texts;
    Paths m_icons, m_classic;
};

namespace {

constexpr const char* k_intercourse = "multisex";

enum class Kind { sp, ep, no, hs, intercourse, tp, ov, ba, we, mo, bf, cm, sy, pr, pe, ce, pt, none };

// The kinds the list shows and the filter rows that hide them, as the
// filter screen numbers them.
struct KindRow {
    const char* name;
    Kind kind;
    int filter;
};
constexpr KindRow k_kinds[] = {
    {core::keys::sp, Kind::sp, 1},  {core::keys::ep, Kind::ep, 2},  {core::keys::no, Kind::no, 3},
    {core::keys::hs, Kind::hs, 4},  {core::keys::tp, Kind::tp, 5},  {core::keys::ov, Kind::ov, 6},
    {core::keys::ba, Kind::ba, 7},  {core::keys::we, Kind::we, 8},  {core::keys::mo, Kind::mo, 9},
    {core::keys::bf, Kind::bf, 10}, {core::keys::cm, Kind::cm, 11}, {core::keys::sy, Kind::sy, 12},
    {core::keys::pr, Kind::pr, 13}, {core::keys::pe, Kind::pe, 13}, {core::keys::ce, Kind::ce, 14},
    {core::keys::pt, Kind::pt, 15},
};

// The kind of a stored kind text, found with one look at its two letters.
KindRow kind_of(const std::string& kind) {
    if (kind == k_intercourse)
        return {k_intercourse, Kind::intercourse, 4};
    if (kind.size() == 4 && kind[0] == '!' && kind[3] == '!')
        for (const KindRow& row : k_kinds)
            if (row.name[1] == kind[1] && row.name[2] == kind[2])
                return row;
    return {"", Kind::none, 0};
}

// The number in a stored value; 0 for a value that is no number.
double number_of(const std::string& text) {
    return core::to_number(text).value_or(0);
}

// A piece of a multi-part value that is exactly one of the numbers 1 to max.
int small_number(const std::string& text, int max) {
    const auto v = core::to_number(text);
    if (!v || *v != std::floor(*v) || *v < 1 || *v > max)
        return 0;
    return static_cast<int>(*v);
}

std::string weight_text(const std::string& stored, const std::string& unit, RowCache& c) {
    const std::string head = c.text("lg_weight") + ": ";
    if (unit == "0")
        return head + stored + " lb";
    const auto pounds = core::to_number(stored);
    if (!pounds)
        return head + stored + " lb";
    if (unit == "1")
        return head + pounds_to_kilogram(*pounds) + " kg";
    const Stone s = pounds_to_stone(*pounds);
    return head + core::numbersToLang(s.stones) + " st " + core::numbersToLang(s.pounds) + " lbs";
}

std::string temperature_text(const std::string& stored, const std::string& unit, RowCache& c) {
    const std::string head = c.text("lg_temp") + "  ";
    if (unit == "0")
        return head + stored + " F";
    const auto f = core::to_number(stored);
    if (!f)
        return head + stored + " F";
    return head + fahrenheit_to_celsius(*f) + " c";
}

std::string bloodflow_text(const std::string& stored, RowCache& c) {
    const double v = number_of(stored);
    const std::string word = v > 67   ? c.text("lg_flowstrong")
                             : v > 33 ? c.text("lg_flowmiddle")
                                      : c.text("lg_flowlow");
    return c.text("lg_bloodflow") + ": " + stored + " %" + "  (" + word + ")";
}

std::string mood_text(const std::string& stored, RowCache& c) {
    const double v = number_of(stored);
    const std::string word = v > 67   ? c.text("lg_mood_bad")
                             : v > 33 ? c.text("lg_mood_casual")
                                      : c.text("lg_mood_great");
    return c.text("lg_mood") + ": " + word + " (" + shortest_number(100 - v) + " %)";
}

std::string cervix_text(const std::string& stored) {
    std::vector<std::string> parts = core::decodeCommunication(stored, "*");
    parts.resize(4);
    std::string out = lg("lg_cv_name") + ": ";
    if (const int pos = small_number(parts[0], 3))
        out += lg("lg_cv_pos_" + std::to_string(pos));
    if (const int op = small_number(parts[1], 3))
        out += ", " + lg("lg_cv_op_" + std::to_string(op));
    if (const int firm = small_number(parts[2], 3))
        out += ", " + lg("lg_cv_firm" + std::to_string(firm));
    if (const int feel = small_number(parts[3], 2))
        out += ", " + lg("lg_cv_feel" + std::to_string(feel));
    return out;
}

std::string symptoms_text(const std::string& stored) {
    // Items "id-level*"; each symptom is named once, in the order of its id.
    std::map<int, int> levels;
    for (const std::string& item : core::decodeCommunication(stored, "*")) {
        const auto dash = item.find('-');
        if (dash == std::string::npos)
            continue;
        const int id = small_number(item.substr(0, dash), 31);
        if (id == 0 || levels.count(id))
            continue;
        levels[id] = small_number(item.substr(dash + 1), 3);
    }
    const auto& names = l10n::option_lists().mySymptoms;
    std::string out = lg("lg_sympt") + ": ";
    for (const auto& [id, level] : levels)
        out += l10n::option_entry(names, id) + std::string(static_cast<std::size_t>(level), '*') + ", ";
    return out;
}

std::string mucus_text(const std::string& stored, RowCache& c) {
    static const char* const k_words[] = {"lg_dry", "lg_sticky", "lg_creamy", "lg_watery", "lg_eggwhite"};
    std::string out = c.text("lg_cm");
    for (int i = 0; i < 5; ++i)
        if (stored == std::to_string(i + 1))
            out += c.text(k_words[i]);
    return out;
}

bool protected_value(const std::string& value) {
    return value == "1" || value == "p";
}

} // namespace

std::string HistoryRow::shown_text() const {
    if (numberOfMultiSex > 1)
        return subtitle + " x" + std::to_string(numberOfMultiSex);
    return subtitle;
}

std::set<int> hidden_filter_rows(const std::string& li) {
    std::set<int> hidden;
    for (const std::string& item : core::decodeCommunication(li, "*")) {
        const std::string number = item.substr(0, item.find('-'));
        if (const auto n = core::to_number(number); n && *n == std::floor(*n))
            hidden.insert(static_cast<int>(*n));
    }
    return hidden;
}

int filter_row_of(const std::string& kind) {
    return kind_of(kind).filter;
}

namespace {

std::optional<HistoryRow> make_row(const HistoryEntry& e, const HistorySettings& s, RowCache& c) {
    const KindRow kind = kind_of(e.kind);
    const int filter = kind.filter;
    if (filter == 0 || s.hidden.count(filter))
        return std::nullopt;
    HistoryRow row;
    row.title = e.day;
    row.filter_row = filter;
    // The icon: the classic picture, or the theme-50 picture with its tint.
    auto icon = [&](const char* classic_name, const char* modern_name, const char* tint = "listItemOn") {
        if (s.theme50) {
            row.image = c.icon(modern_name);
            row.imageCol = tint;
        } else {
            row.image = c.icon(classic_name);
        }
    };
    const std::string& v = e.value;
    switch (kind.kind) {
    case Kind::sp: {
        row.subtitle = c.text("lg_pestarted");
        icon("startperiod", "startperiod");
        break;
    }
    case Kind::ep: {
        row.subtitle = c.text("lg_peended");
        icon("endperiod", "startperiod", "listItemOff");
        break;
    }
    case Kind::no: {
        row.subtitle = v;
        std::replace(row.subtitle.begin(), row.subtitle.end(), '\n', ' ');
        std::replace(row.subtitle.begin(), row.subtitle.end(), '\r', ' ');
        icon("note", "note");
        break;
    }
    case Kind::hs: {
        // The old intercourse flag, from the classic folder in every look.
        const bool prot = v == "p";
        if (s.protectedsex == "1") {
            row.subtitle = c.text("lg_intimate") + " " + lg(prot ? "lg_intprot" : "lg_intunprot");
            row.image = c.classic(prot ? "sex_prot" : "sex");
            row.isProtected = v;
            row.numberOfMultiSex = 1;
        } else {
            // It joins the day's intercourse entries as an unprotected one.
            row.subtitle = c.text("lg_intimate");
            row.image = c.classic("sex");
            row.isProtected = "0";
            row.intercourse = true;
        }
        break;
    }
    case Kind::intercourse: {
        row.subtitle = c.text("lg_intimate");
        row.isProtected = v;
        row.intercourse = true;
        row.all_protected = protected_value(v);
        icon(row.all_protected ? "sex_prot" : "sex",
             row.all_protected ? "action_heart_prot" : "action_heart");
        break;
    }
    case Kind::tp: {
        row.subtitle = c.text("lg_d_tookpill");
        icon("pill", "pill");
        break;
    }
    case Kind::ov: {
        if (v.empty()) {
            row.subtitle = c.text("lg_ovulation");
            icon("day_ovulation", "day_ovulation", "positiveResult");
        } else if (v == "1") {
            row.subtitle = c.text("lg_hfertile");
            icon("day_ovulation_hf", "day_ovulation", "neutralResult");
        } else {
            row.subtitle = c.text("lg_d_opk_negativ");
            icon("day_ovulation_neg", "day_ovulation", "negativeResult");
        }
        break;
    }
    case Kind::ba: {
        row.subtitle = temperature_text(v, s.temperature, c);
        icon("temp", "temp");
        break;
    }
    case Kind::we: {
        row.subtitle = weight_text(v, s.weight, c);
        icon("weight", "weight");
        break;
    }
    case Kind::mo: {
        row.subtitle = mood_text(v, c);
        const double m = number_of(v);
        if (m > 67)
            icon("mood_red", "mood_red", "negativeResult");
        else if (m > 33)
            icon("mood_yellow", "mood_yellow", "neutralResult");
        else
            icon("mood_green", "mood_green", "positiveResult");
        row.scalemyimg = s.theme50 ? 0 : 1;
        break;
    }
    case Kind::bf: {
        row.subtitle = bloodflow_text(v, c);
        icon("bloodflow", "bloodflow");
        break;
    }
    case Kind::cm: {
        row.subtitle = mucus_text(v, c);
        icon("mucus", "mucus");
        break;
    }
    case Kind::sy: {
        row.subtitle = symptoms_text(v);
        icon("list_pref_symptoms_on", "symptoms_icon");
        break;
    }
    case Kind::pr: {
        row.subtitle = c.text("lg_pregstarted");
        icon("day_babymodered", "day_babymodewhite");
        break;
    }
    case Kind::pe: {
        row.subtitle = c.text("lg_pregended");
        icon("day_babymodegreen", "day_babymodewhite", "listItemOff");
        break;
    }
    case Kind::ce: {
        row.subtitle = cervix_text(v);
        icon("day_cervix_on", "cervix_icon");
        break;
    }
    case Kind::pt: {
        if (v == "1") {
            row.subtitle = c.text("lg_pregtest") + " " + c.text("lg_pregtest_negative");
            icon("ptest_negative", "p_test", "negativeResult");
        } else if (v == "2") {
            row.subtitle = c.text("lg_pregtest") + " " + c.text("lg_pregtest_positive");
            icon("ptest_positive", "p_test", "positiveResult");
        } else {
            // A result that the editor never writes (a foreign backup): the
            // entry still shows, without a result.
            row.subtitle = c.text("lg_pregtest");
            icon("ptest_none", "p_test", "listItemOff");
        }
        break;
    }
    case Kind::none:
        break;
    }
    return row;
}

} // namespace

std::optional<HistoryRow> history_row(const HistoryEntry& e, const HistorySettings& s) {
    RowCache cache(s.theme50);
    return make_row(e, s, cache);
}

namespace {

// A day key of the form YYYY-MM-DD as the number YYYYMMDD, -1 for any other
// text. Two such numbers compare as their keys compare as texts.
long day_number(const std::string& key) {
    if (key.size() != 10 || key[4] != '-' || key[7] != '-')
        return -1;
    long n = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        if (i == 4 || i == 7)
            continue;
        if (key[i] < '0' || key[i] > '9')
            return -1;
        n = n * 10 + (key[i] - '0');
    }
    return n;
}

} // namespace

void sort_history(std::vector<HistoryRow>& rows, int sortStatList) {
    // The positions are sorted and the rows moved once into their places:
    // moving the rows themselves through the sort costs several times more.
    // Days compare by their numbers where both keys are dates, else as texts.
    std::vector<long> days(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        days[i] = day_number(rows[i].title);
    std::vector<std::uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    const bool ascending = sortStatList == 1;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (!ascending)
            std::swap(a, b);
        int day = 0;
        if (days[a] >= 0 && days[b] >= 0)
            day = days[a] < days[b] ? -1 : days[a] > days[b] ? 1 : 0;
        else
            day = rows[a].title.compare(rows[b].title);
        return day != 0 ? day < 0 : rows[a].subtitle < rows[b].subtitle;
    });
    std::vector<HistoryRow> sorted;
    sorted.reserve(rows.size());
    for (std::uint32_t i : order)
        sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

std::vector<HistoryRow> history_rows(const std::vector<HistoryEntry>& entries, const HistorySettings& s) {
    std::vector<HistoryRow> rows;
    rows.reserve(entries.size());
    // The day's intercourse row that further intercourse entries of that day join.
    std::map<std::string, std::size_t, std::less<>> intercourse_row;
    RowCache cache(s.theme50);
    for (const HistoryEntry& e : entries) {
        std::optional<HistoryRow> row = make_row(e, s, cache);
        if (!row)
            continue;
        if (row->intercourse) {
            const bool prot = e.kind == k_intercourse && protected_value(e.value);
            if (auto it = intercourse_row.find(e.day); it != intercourse_row.end()) {
                HistoryRow& joined = rows[it->second];
                joined.numberOfMultiSex += 1;
                joined.all_protected = joined.all_protected && prot;
                continue;
            }
            row->numberOfMultiSex = 1;
            row->all_protected = prot;
            intercourse_row.emplace(e.day, rows.size());
        }
        rows.push_back(std::move(*row));
    }
    // A row of several entries shows the picture of many.
    const std::string folder = s.theme50 ? ui::theme50_folder() : std::string("graphics/theme0/");
    for (HistoryRow& row : rows) {
        if (!row.intercourse || row.numberOfMultiSex < 2)
            continue;
        if (s.theme50)
            row.image =
                folder + (row.all_protected ? "action_heart_prot_multi.png" : "action_heart_multi.png");
        else
            row.image = folder + (row.all_protected ? "sex_prot_multi.png" : "sex_multi.png");
    }
    sort_history(rows, s.sortStatList);
    return rows;
}

std::string history_mail_text(const std::vector<HistoryRow>& rows) {
    std::string out;
    for (const HistoryRow& row : rows)
        out += row.title + " " + row.subtitle + "\n";
    return out;
}

std::string history_date_line(const std::string& day) {
    // A day key that is not of the form YYYY-MM-DD is shown as it is.
    if (day.size() != 10 || day[4] != '-' || day[7] != '-')
        return core::numbersToLang(day);
    const int lang = l10n::actlanguage_number();
    const int month = small_number(day.substr(5, 2), 12);
    std::string dd = day.substr(8, 2);
    if (dd[0] == '0')
        dd = "  " + dd.substr(1);
    const std::string sep = (lang == 3 || lang == 5) ? " " : ". ";
    return core::numbersToLang(dd + sep + l10n::lg_entry("lg_months_s", month) + " " + day.substr(0, 4));
}

std::optional<std::pair<std::string, std::string>> history_range() {
    const auto& g = core::globals();
    const auto& start = g.historytimerange_start;
    const auto& end = g.historytimerange_end;
    if (!start.is_string() || !end.is_string())
        return std::nullopt;
    return std::make_pair(start.get<std::string>(), end.get<std::string>());
}

std::vector<HistoryEntry> read_history(const HistoryQuery& q) {
    std::vector<HistoryEntry> out;
    const core::sql::Connection& db = core::db();
    std::string range_sql;
    std::vector<std::string> range_params;
    if (q.range) {
        range_sql = " AND day >= ? AND day <= ?";
        range_params = {q.range->first, q.range->second};
    }
    {
        // Every row of the user is read: one pass over the table is cheaper
        // than a visit to the table for each entry of the user's index
        // ("+userid" keeps the index out). A note search uses the index.
        std::string sql = std::string("SELECT day, kind, value FROM data WHERE ") +
                          (q.search ? "userid = ?" : "+userid = ?") + range_sql;
        std::vector<std::string> params{q.user};
        params.insert(params.end(), range_params.begin(), range_params.end());
        if (q.search) {
            // The text is bound as it is: its % and _ act as the wildcards of LIKE.
            sql += " AND kind = ? AND value LIKE '%' || ? || '%'";
            params.push_back(core::keys::no);
            params.push_back(*q.search);
        }
        // No order is asked for: the rows are sorted once they are made.
        core::sql::Statement st = db.prepare(sql);
        st.bind_all(params);
        while (st.step())
            out.push_back({st.text(0), st.text(1), st.text(2)});
    }
    if (q.intercourse) {
        core::sql::Statement st = db.prepare("SELECT day, protected FROM multisex WHERE userid = ?" +
                                             range_sql + " ORDER BY day DESC");
        std::vector<std::string> params{q.user};
        params.insert(params.end(), range_params.begin(), range_params.end());
        st.bind_all(params);
        while (st.step())
            out.push_back({st.text(0), k_intercourse, st.text(1)});
    }
    return out;
}

// ---- Rows made as they are asked for ----------------------------------------

namespace {

// The days of the first step that makes rows: a screenful of rows and some
// more. Each step reads twice the days of the one before, up to a step that
// still fits in a frame while the list scrolls.
constexpr std::size_t k_first_days = 16;
constexpr std::size_t k_most_days = 512;

std::string placeholders(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += i ? ", ?" : "?";
    return out;
}

} // namespace

HistoryPages::HistoryPages(HistoryQuery query, HistorySettings settings)
    : m_query(std::move(query)), m_settings(std::move(settings)), m_days(k_first_days), m_done(false),
      m_counted_all(false) {
    // The kinds of the table data that make rows, those that merge per day
    // last: a note search reads notes only.
    const auto shown = [&](int filter) { return m_settings.hidden.count(filter) == 0; };
    std::vector<std::string> merging;
    if (m_query.search) {
        if (shown(filter_row_of(core::keys::no)))
            m_kinds.push_back(core::keys::no);
    } else {
        for (const KindRow& k : k_kinds) {
            if (!shown(k.filter))
                continue;
            if (k.kind == Kind::hs && m_settings.protectedsex != "1")
                merging.push_back(k.name);
            else
                m_kinds.push_back(k.name);
        }
        if (shown(filter_row_of(k_intercourse)))
            merging.push_back(k_intercourse);
    }
    m_merging = merging.size();
    m_kinds.insert(m_kinds.end(), merging.begin(), merging.end());
}

bool HistoryPages::before(const std::string& a, const std::string& b) const {
    return m_settings.sortStatList == 1 ? a < b : a > b;
}

std::string HistoryPages::days_sql(std::vector<std::string>& params, const std::optional<std::string>& after,
                                   const std::optional<std::string>& last) const {
    // Day keys compare as texts, as the rows sort. Each query gets exactly
    // one lower and one upper bound, so that it walks the index between them.
    std::optional<Bound> lower, upper;
    if (m_query.range) {
        lower = Bound{m_query.range->first};
        upper = Bound{m_query.range->second};
    }
    auto raise = [](std::optional<Bound>& b, const Bound& to) {
        if (!b || to.day > b->day || (to.day == b->day && !to.included))
            b = to;
    };
    auto lower_to = [](std::optional<Bound>& b, const Bound& to) {
        if (!b || to.day < b->day || (to.day == b->day && !to.included))
            b = to;
    };
    const bool ascending = m_settings.sortStatList == 1;
    if (after)
        ascending ? raise(lower, {*after, false}) : lower_to(upper, {*after, false});
    if (last)
        ascending ? lower_to(upper, {*last, true}) : raise(lower, {*last, true});
    std::string sql;
    // Without a bound of its own a side stops at the texts' end: a day key
    // stored as a number, nothing or bytes takes no part.
    if (lower) {
        sql += lower->included ? " AND day >= ?" : " AND day > ?";
        params.push_back(lower->day);
    } else {
        sql += " AND day >= ''";
    }
    if (upper) {
        sql += upper->included ? " AND day <= ?" : " AND day < ?";
        params.push_back(upper->day);
    } else {
        sql += " AND day < x''";
    }
    return sql;
}

std::string HistoryPages::search_sql(std::vector<std::string>& params) const {
    if (!m_query.search)
        return "";
    // The text is bound as it is: its % and _ act as the wildcards of LIKE.
    params.push_back(*m_query.search);
    return " AND value LIKE '%' || ? || '%'";
}

std::optional<std::string> HistoryPages::next_last(const std::optional<std::string>& after,
                                                   std::size_t days) const {
    // The first days of every kind in list order, then no further than any
    // kind whose days were not all seen, so that a step stays near its days.
    const core::sql::Connection& db = core::db();
    const std::string order = m_settings.sortStatList == 1 ? " ORDER BY day" : " ORDER BY day DESC";
    const std::string limit_sql = " LIMIT " + std::to_string(days);
    std::vector<std::string> found;
    std::optional<std::string> limit;
    auto probe = [&](core::sql::Statement& st) {
        std::size_t n = 0;
        while (st.step()) {
            found.push_back(st.text(0));
            ++n;
        }
        if (n == days && (!limit || before(found.back(), *limit)))
            limit = found.back();
    };
    if (!m_kinds.empty()) {
        std::vector<std::string> params{m_query.user, ""};
        std::string sql =
            "SELECT day FROM data WHERE userid = ? AND kind = ?" + days_sql(params, after, std::nullopt);
        sql += search_sql(params);
        core::sql::Statement st = db.prepare(sql + order + limit_sql);
        for (const std::string& kind : m_kinds) {
            st.reset();
            params[1] = kind;
            st.bind_all(params);
            probe(st);
        }
    }
    if (m_query.intercourse) {
        std::vector<std::string> params{m_query.user};
        std::string sql = "SELECT day FROM multisex WHERE userid = ?" + days_sql(params, after, std::nullopt);
        core::sql::Statement st = db.prepare(sql + order + limit_sql);
        st.bind_all(params);
        probe(st);
    }
    if (found.empty())
        return std::nullopt;
    std::sort(found.begin(), found.end(),
              [&](const std::string& a, const std::string& b) { return before(a, b); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::string last = found[std::min(days, found.size()) - 1];
    if (limit && before(*limit, last))
        last = *limit;
    return last;
}

void HistoryPages::count_more(std::size_t days) {
    if (m_counted_all)
        return;
    const std::optional<std::string> last = next_last(m_counted_to, days);
    if (!last) {
        m_counted_all = true;
        return;
    }
    // One row per entry of the other kinds, one per day of the merging ones;
    // both counts walk the indexes only.
    const core::sql::Connection& db = core::db();
    const std::size_t separate = m_kinds.size() - m_merging;
    if (separate > 0) {
        std::vector<std::string> params{m_query.user};
        params.insert(params.end(), m_kinds.begin(), m_kinds.begin() + static_cast<long>(separate));
        std::string sql =
            "SELECT count(*) FROM data WHERE userid = ? AND kind IN (" + placeholders(separate) + ")";
        sql += days_sql(params, m_counted_to, last);
        sql += search_sql(params);
        core::sql::Statement st = db.prepare(sql);
        st.bind_all(params);
        if (st.step())
            m_count += static_cast<std::size_t>(st.integer(0));
    }
    std::vector<std::string> parts, params;
    if (m_merging > 0) {
        params.push_back(m_query.user);
        params.insert(params.end(), m_kinds.begin() + static_cast<long>(separate), m_kinds.end());
        parts.push_back("SELECT day FROM data WHERE userid = ? AND kind IN (" + placeholders(m_merging) +
                        ")" + days_sql(params, m_counted_to, last));
    }
    if (m_query.intercourse) {
        params.push_back(m_query.user);
        parts.push_back("SELECT day FROM multisex WHERE userid = ?" + days_sql(params, m_counted_to, last));
    }
    if (!parts.empty()) {
        std::string sql = "SELECT count(*) FROM (" + parts[0];
        for (std::size_t i = 1; i < parts.size(); ++i)
            sql += " UNION " + parts[i];
        core::sql::Statement st = db.prepare(sql + ")");
        st.bind_all(params);
        if (st.step())
            m_count += static_cast<std::size_t>(st.integer(0));
    }
    m_counted_to = last;
}

void HistoryPages::count_all() {
    while (!m_counted_all)
        count_more(k_most_counted_days);
}

void HistoryPages::read_next(bool to_the_end) {
    if (m_done)
        return;
    std::optional<std::string> last;
    if (!to_the_end) {
        last = next_last(m_read, m_days);
        if (!last) {
            m_done = true;
            return;
        }
    }

    // Every entry of those days, in the order read_history reads them: the
    // day entries by their row ids, then the intercourse entries, the later
    // ones of a day first.
    const core::sql::Connection& db = core::db();
    std::vector<std::pair<long long, HistoryEntry>> data, intercourse;
    if (!m_kinds.empty()) {
        std::vector<std::string> params{m_query.user};
        params.insert(params.end(), m_kinds.begin(), m_kinds.end());
        std::string sql = "SELECT day, kind, value, id FROM data WHERE userid = ? AND kind IN (" +
                          placeholders(m_kinds.size()) + ")" + days_sql(params, m_read, last);
        sql += search_sql(params);
        core::sql::Statement st = db.prepare(sql);
        st.bind_all(params);
        while (st.step())
            data.push_back({st.integer(3), {st.text(0), st.text(1), st.text(2)}});
    }
    if (m_query.intercourse) {
        std::vector<std::string> params{m_query.user};
        std::string sql =
            "SELECT day, protected, id FROM multisex WHERE userid = ?" + days_sql(params, m_read, last);
        core::sql::Statement st = db.prepare(sql);
        st.bind_all(params);
        while (st.step())
            intercourse.push_back({st.integer(2), {st.text(0), k_intercourse, st.text(1)}});
    }
    std::sort(data.begin(), data.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::sort(intercourse.begin(), intercourse.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<HistoryEntry> entries;
    entries.reserve(data.size() + intercourse.size());
    for (auto* part : {&data, &intercourse})
        for (auto& [id, entry] : *part)
            entries.push_back(std::move(entry));

    std::vector<HistoryRow> rows = history_rows(entries, m_settings);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    if (last)
        m_read = last;
    else
        m_done = true;
    m_days = std::min(m_days * 2, k_most_days);
}

const HistoryRow* HistoryPages::row(std::size_t index) {
    while (index >= m_rows.size() && !m_done)
        read_next(false);
    return index < m_rows.size() ? &m_rows[index] : nullptr;
}

const std::vector<HistoryRow>& HistoryPages::rows() {
    read_next(true);
    return m_rows;
}

// ---- The screen -------------------------------------------------------------

namespace {

// The days whose rows are counted before the first frame: more rows than
// the tallest screen shows. The others are counted about three years a
// frame, a step of a few milliseconds.
constexpr std::size_t k_first_counted_days = 64;
constexpr std::size_t k_counted_days_a_frame = 1024;

} // namespace

StatListScene::~StatListScene() {
    if (m_frame_listener)
        Runtime::get().remove_listener(m_frame_listener);
    if (m_field)
        m_field->removeSelf();
}

void StatListScene::build(Group& view, const Json&) {
    app::RunState& s = app::state();
    const core::Prefs& p = core::prefs();

    // 1 to 4: the filter, both queries, and the search used up.
    HistorySettings settings;
    settings.hidden = hidden_filter_rows(core::db_getvaluepref(p.actuserid, core::keys::li, ""));
    settings.theme50 = ui::is_theme50();
    settings.weight = p.weight;
    settings.temperature = p.temperature;
    settings.protectedsex = p.protectedsex;
    settings.sortStatList = s.sortStatList;
    HistoryQuery query;
    query.user = p.actuserid;
    query.range = history_range();
    if (s.statlistsearchdoit == 1)
        query.search = s.statlistsearch;
    query.intercourse = s.statlistsearchdoit == 0 && settings.hidden.count(4) == 0;
    const bool modern = settings.theme50;
    m_pages = HistoryPages(std::move(query), std::move(settings));
    s.statlistsearchdoit = 0;

    // 5 to 7: rows, merged and sorted, and the mail text. The rows of the
    // first days are counted now, those of the other days in the frames
    // that follow; all are made as the list asks for them. The mail text
    // follows from the rows and is written out when it is sent.
    m_pages.count_more(k_first_counted_days);

    // 8: the search row first, then the entry rows. The list's records
    // carry only their position; the renderer reads the row itself.
    std::vector<Json> data;
    data.reserve(m_pages.size() + 1);
    for (std::size_t i = 0; i <= m_pages.size(); ++i)
        data.push_back(Json(static_cast<int>(i) + 1));
    m_list = add_list(
        view, std::move(data), k_button_band_height + app::state().bannerHeight,
        [this](const Json& record) { return build_row(record); }, [this](int id) { listButtonRelease(id); });

    const double w = ui::visible_width();
    const double left = ui::min_vis_x();
    m_band_top = ui::min_vis_y() + ui::visible_height() - app::state().bannerHeight - k_button_band_height;

    // 9: nothing to list.
    if (m_pages.size() == 0) {
        TextOptions o;
        o.text = lg("lg_nodatanow");
        o.font = s.systemFontBold;
        o.fontSize = 36;
        TextPtr t = Display::newText(&view, o);
        const Rgba c = row_text_colour();
        // Faded, but at least 3:1 on the page, so that it can be read.
        t->setTextColor(c.r, c.g, c.b, 160 * c.a / 255);
        t->x = left + w / 2;
        t->y = (k_list_top + 100 + m_band_top) / 2;
        t->name = "nodata";
    }

    // The title bar with back, mail and sort.
    add_title_bar(view, list_title_bar(lg("lg_listhistory"), core::theme().listcalbtn, m_list));
    add_mail_button(view, [this] { mailBtnRelease(); });
    const double sort_x = left + w - 160;
    if (!modern) {
        ui::ButtonOptions o;
        o.parent = &view;
        o.defaultFile = core::theme().listsortbtn;
        o.onRelease = [this](const TouchEvent&) {
            sortBtnRelease();
            return true;
        };
        GroupPtr sort = ui::newImageButton(o);
        sort->x = sort_x;
        sort->y = ui::kit().movenavbarfromtop;
        sort->name = "sort";
    } else {
        // Two arrows, one up and one down, over one touch area.
        for (const double turn : {90.0, -90.0}) {
            ImagePtr arrow =
                Display::newImageRect(&view, ui::backButton::arrow_image(), Folder::Resource, 24, 27);
            arrow->rotation = turn;
            arrow->x = sort_x + (turn > 0 ? -16 : 16);
            arrow->y = 50;
            ui::fill_with(*arrow, ui::derir().listArrows);
            arrow->name = "sort arrow";
        }
        auto area = Display::newRect(&view, sort_x - 45, 5, 90, 90);
        area->isVisible = false;
        area->isHitTestable = true;
        area->name = "sort";
        on_release(*area, [this] { sortBtnRelease(); });
    }

    // The band of the three buttons below the list, at m_band_top.
    add_button_band(
        view,
        {{lg("lg_filter"), [this] { leave_to(core::scenes::stat_list_select); }, "filter"},
         {lg("lg_hi_timerange"), [this] { leave_to(core::scenes::stat_list_time); }, "time range"},
         {lg("lg_cychistory"), [this] { leave_to(core::scenes::stat_listcyclelength); }, "cycle history"}},
        LinkTurn::upright);

    // The search field floats above the list like the phone's own field, so
    // it follows its row while the list moves.
    if (m_field)
        m_field->removeSelf();
    m_field = native::newTextField(left + 130, k_list_top + 40, w - 260, 50);
    m_field->fontSize = 26;
    m_field->setText(s.statlistsearch);
    m_field->name = "search field";
    m_field->addUserInputListener(while_alive([this](const Event& e) {
        if (e.text("phase") == "submitted")
            submit_search(m_field ? m_field->text() : std::string());
        return true;
    }));
    if (m_frame_listener)
        Runtime::get().remove_listener(m_frame_listener);
    m_frame_listener = Runtime::get().add_listener("enterFrame", while_alive([this](const Event&) {
                                                       count_more_rows();
                                                       follow_search_row();
                                                       return false;
                                                   }));
    follow_search_row();
}

void StatListScene::count_more_rows() {
    if (!m_list || m_pages.counted_all())
        return;
    const std::size_t counted = m_pages.size();
    m_pages.count_more(k_counted_days_a_frame);
    std::vector<Json> more;
    more.reserve(m_pages.size() - counted);
    for (std::size_t i = counted; i < m_pages.size(); ++i)
        more.push_back(Json(static_cast<int>(i) + 2));
    m_list->add_rows(std::move(more));
}

void StatListScene::follow_search_row() {
    if (!m_field)
        return;
    GroupPtr row = m_list ? m_list->row_at(1) : nullptr;
    if (!row || row->removed() || !row->on_stage()) {
        m_field->isVisible = false;
        return;
    }
    // The row's place in the screen's own units (a notched phone moves the
    // whole screen down), carried over into the field's layer.
    const GroupPtr screen = view();
    if (!screen) {
        m_field->isVisible = false;
        return;
    }
    const Bounds b = row->contentBounds();
    const Point top = screen->contentToLocal(0, b.yMin);
    const Point bottom = screen->contentToLocal(0, b.yMax);
    const Point centre = screen->localToContent(ui::min_vis_x() + ui::visible_width() / 2, top.y + 62);
    const Point at = m_field->parent() ? m_field->parent()->contentToLocal(centre.x, centre.y) : centre;
    m_field->x = at.x;
    m_field->y = at.y;
    // Shown only while its row is fully inside the list area.
    m_field->isVisible = top.y >= k_list_top - 1 && bottom.y <= m_band_top + 1;
}

ObjectPtr StatListScene::build_search_row() {
    GroupPtr g = Display::newGroup();
    const double w = ui::visible_width();
    const bool rtl = l10n::mirrored_layout();
    const Rgba c = row_text_colour();
    ImagePtr icon = Display::newImageRect(g.get(), image_folder() + "search.png", Folder::Resource, 44, 44);
    icon->x = rtl ? w - 70 : 70;
    icon->y = 50;
    if (ui::is_theme50())
        ui::fill_with(*icon, ui::derir().listItemOn);
    icon->name = "icon";
    TextOptions o;
    o.text = "Search Notes";
    o.font = app::state().systemFontBold;
    o.fontSize = 22;
    TextPtr caption = Display::newText(g.get(), o);
    caption->setTextColor(c.r, c.g, c.b, c.a);
    caption->anchorX = rtl ? 1 : 0;
    caption->x = rtl ? w - 130 : 130;
    caption->y = 20;
    caption->name = "caption";
    ImagePtr clear =
        Display::newImageRect(g.get(), image_folder() + "closebtn.png", Folder::Resource, 44, 44);
    clear->x = rtl ? 60 : w - 60;
    clear->y = 62;
    if (ui::is_theme50())
        ui::fill_with(*clear, ui::derir().listItemOff);
    clear->name = "clear search";
    // The search clears at the end of a touch on the button; the touch does
    // not reach the row, whose release does nothing anyway.
    clear->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            clear_search();
        return true;
    });
    return g;
}

ObjectPtr StatListScene::build_row(const Json& record) {
    const int id = record.is_number_integer() ? record.get<int>() : 0;
    if (id == 1)
        return build_search_row();
    if (id < 2)
        return nullptr;
    const std::size_t index = static_cast<std::size_t>(id - 2);
    const HistoryRow* made = m_pages.row(index);
    if (!made)
        return nullptr;
    const HistoryRow& row = *made;
    const bool modern = ui::is_theme50();
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    const core::ThemeColours& th = core::theme();
    GroupPtr g = Display::newGroup();

    // The icon: the flat pictures keep their proportions within 60 units.
    ImagePtr icon = Display::newImage(g.get(), row.image, Folder::Resource);
    if (icon) {
        const double nw = std::max(1.0, icon->width()), nh = std::max(1.0, icon->height());
        const double longer = row.scalemyimg == 1 ? 44 : 60;
        const double scale = longer / std::max(nw, nh);
        icon->xScale = icon->yScale = scale;
        icon->x = rtl ? w - 70 : 70;
        icon->y = 50;
        if (modern) {
            const core::DerirColours& d = ui::derir();
            const std::string& role = row.imageCol;
            const core::Colour& tint = role == "positiveResult"   ? d.positiveResult
                                       : role == "neutralResult"  ? d.neutralResult
                                       : role == "negativeResult" ? d.negativeResult
                                       : role == "listItemOff"    ? d.listItemOff
                                                                  : d.listItemOn;
            ui::fill_with(*icon, tint);
        }
        icon->name = "icon";
    }

    const Rgba title_colour = row_text_colour();
    // The date line only on the first row of a day.
    TextOptions o;
    if (index == 0 || m_pages.row(index - 1)->title != row.title)
        o.text = history_date_line(row.title);
    o.font = app::state().systemFontBold;
    o.fontSize = 28;
    TextPtr date = Display::newText(g.get(), o);
    date->setTextColor(title_colour.r, title_colour.g, title_colour.b, title_colour.a);
    date->anchorX = rtl ? 1 : 0;
    date->x = rtl ? w - 130 : 130;
    date->y = 30;
    date->name = "date";

    const Rgba sub_colour = ui::rgba(th.listtext2color);
    const std::string full = core::numbersToLang(row.shown_text());
    o.text = full;
    o.font = app::state().systemFont;
    o.fontSize = 26;
    TextPtr text = Display::newText(g.get(), o);
    text->setTextColor(sub_colour.r, sub_colour.g, sub_colour.b, sub_colour.a);
    // A long note is shortened from its end until it fits the row.
    const double room = w - 200;
    if (text->width() > room) {
        std::string shortened = full;
        while (!shortened.empty() && text->width() > room) {
            do
                shortened.pop_back();
            while (!shortened.empty() && (static_cast<unsigned char>(shortened.back()) & 0xC0) == 0x80);
            if (!shortened.empty() && (static_cast<unsigned char>(shortened.back()) & 0x80))
                shortened.pop_back();
            text->setText(shortened + "...");
        }
    }
    text->anchorX = rtl ? 1 : 0;
    text->x = date->x;
    text->y = 70;
    text->name = "text";

    if (!modern) {
        ImagePtr more = Display::newImage(g.get(), "graphics/theme0/list_more.png", Folder::Resource);
        if (more) {
            more->x = rtl ? 40 : w - 40;
            more->y = 50;
            more->alpha = 0.5;
            // The white arrow takes the row text's colour, so that it shows
            // on the light rows of the white looks.
            more->setFillColor(title_colour.r, title_colour.g, title_colour.b, title_colour.a);
            if (rtl)
                more->xScale = -1;
        }
    }
    return g;
}

void StatListScene::rebuild() {
    removeall();
    app::change_scene_soon(scene_name());
}

void StatListScene::sortBtnRelease() {
    core::audiotap();
    app::RunState& s = app::state();
    s.sortStatList = s.sortStatList == 1 ? 0 : 1;
    rebuild();
}

void StatListScene::mailBtnRelease() {
    core::audiotap();
    // Each press sends the text of this showing, encoded afresh.
    after(1, [this] {
        mail_text(lg("lg_wzhistlist"), mail_body(), "mailto:?subject=Pelun%20List%20History%20&body=");
    });
}

void StatListScene::listButtonRelease(int id) {
    const HistoryRow* row = id < 2 ? nullptr : m_pages.row(static_cast<std::size_t>(id - 2));
    if (!row)
        return; // the search row does nothing
    const std::string day = row->title;
    const auto year = core::to_number(day.substr(0, 4));
    const auto month = core::to_number(day.size() >= 7 ? day.substr(5, 2) : std::string());
    const auto dayno = core::to_number(day.size() >= 10 ? day.substr(8, 2) : std::string());
    // A row whose day key holds no date opens nothing.
    if (!year || !month || !dayno)
        return;
    app::RunState& s = app::state();
    s.showyear = static_cast<int>(*year);
    s.showmonth = static_cast<int>(*month);
    s.choosedday = static_cast<int>(*dayno);
    leave_to(core::scenes::chday);
}

void StatListScene::submit_search(const std::string& text) {
    native::setKeyboardFocus(nullptr);
    app::RunState& s = app::state();
    s.statlistsearch = text;
    s.statlistsearchdoit = 1;
    rebuild();
}

void StatListScene::clear_search() {
    app::RunState& s = app::state();
    s.statlistsearch = "";
    s.statlistsearchdoit = 0;
    rebuild();
}

void StatListScene::on_remove(app::RemoveReason) {
    if (m_frame_listener)
        Runtime::get().remove_listener(m_frame_listener);
    m_frame_listener = 0;
    if (m_field) {
        if (native::keyboardFocus() == m_field)
            native::setKeyboardFocus(nullptr);
        m_field->removeSelf();
    }
    m_field.reset();
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace stats
