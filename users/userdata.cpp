/*
 * The user profile screen (see userdata.h).
 */
#include "users/userdata.h"

#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace users {

using namespace platform;
using l10n::lg;

namespace {

// Lets the user set birth date, height, weight, ethnicity and country on seven wheels and stores
// them as preferences of the current user. build() fills the label lists, turns the stored texts
// into start entries and creates the wheels, either one framed picker per wheel or one native
// picker per row. Everything between storage and wheels is expressed as an entry number that
// counts from 1, where entry 1 means "not given". start_entries() and values() are inverse
// conversions, so an offset changed in one must change in the other and in make_labels(). The back
// control reads the wheels through entry() and saves.
constexpr int k_first_year = 1940;
// Centimetres, both ends included. The offsets in start_entries() and values() derive from the
// minimum, so the range can be changed here alone.
constexpr int k_min_height = 100, k_max_height = 220;
// Kilograms, both ends included. The unit the user prefers affects the labels and not these limits
// or the stored number.
constexpr int k_min_weight = 30, k_max_weight = 200;

// Month and day need two characters in the stored birth text, because date_part() reads them back
// from fixed positions.
std::string two_digits(int n) {
    return core::makeprezero(n);
}

// A stored number, or 0 when the text is none.
int stored_number(const std::string& text) {
    // Infinity and NaN are sorted out before the cast, which would be undefined for them. A
    // fraction is cut off, so 72.9 counts as 72.
    const auto n = core::to_number(text);
    return n && std::isfinite(*n) ? static_cast<int>(*n) : 0;
}

// The part of a "YYYY-MM-DD" text that a field holds, when it is a number.
std::optional<int> date_part(const std::string& birth, std::size_t from, std::size_t length) {
    // A text too short for the field counts as not given rather than yielding a partial number.
    if (birth.size() < from + length)
        return std::nullopt;
    const std::string part = birth.substr(from, length);
    // Dashes mark a part that was not given, so "----" ends here. With digits alone, and at most
    // four of them as called here, stoi cannot throw.
    if (!std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(part);
}

} // namespace

// The position in this list fixes the wheel entry: index 0 is entry 2, after "not given". What is
// stored is the code, so names and order may change without harm to saved profiles, whereas a
// changed code no longer matches them. The codes must stay distinct, because the search in
// start_entries() does not stop at the first match. Three countries stand ahead of the otherwise
// roughly alphabetical list.
const std::vector<Country>& profile_countries() {
    static const std::vector<Country> list = {
        {"GB", "United Kingdom"},
        {"US", "United States"},
        {"DE", "Germany"},
        {"AF", "Afghanistan"},
        {"AX", "Aland Islands"},
        {"AL", "Albania"},
        {"DZ", "Algeria"},
        {"AS", "American Samoa"},
        {"AD", "Andorra"},
        {"AO", "Angola"},
        {"AI", "Anguilla"},
        {"AQ", "Antarctica"},
        {"AG", "Antigua And Barbuda"},
        {"AR", "Argentina"},
        {"AM", "Armenia"},
        {"AW", "Aruba"},
        {"AU", "Australia"},
        {"AT", "Austria"},
        {"AZ", "Azerbaijan"},
        {"BS", "Bahamas"},
        {"BH", "Bahrain"},
        {"BD", "Bangladesh"},
        {"BB", "Barbados"},
        {"BY", "Belarus"},
        {"BE", "Belgium"},
        {"BZ", "Belize"},
        {"BJ", "Benin"},
        {"BM", "Bermuda"},
        {"BT", "Bhutan"},
        {"BO", "Bolivia"},
        {"BA", "Bosnia And Herzegovina"},
        {"BW", "Botswana"},
        {"BV", "Bouvet Island"},
        {"BR", "Brazil"},
        {"IO", "British Indian Ocean Territory"},
        {"BN", "Brunei Darussalam"},
        {"BG", "Bulgaria"},
        {"BF", "Burkina Faso"},
        {"BI", "Burundi"},
        {"KH", "Cambodia"},
        {"CM", "Cameroon"},
        {"CA", "Canada"},
        {"CV", "Cape Verde"},
        {"KY", "Cayman Islands"},
        {"CF", "Central African Republic"},
        {"TD", "Chad"},
        {"CL", "Chile"},
        {"CN", "China"},
        {"CX", "Christmas Island"},
        {"CC", "Cocos (Keeling) Islands"},
        {"CO", "Colombia"},
        {"KM", "Comoros"},
        {"CG", "Congo"},
        {"CD", "Congo, Democratic Republic"},
        {"CK", "Cook Islands"},
        {"CR", "Costa Rica"},
        {"CI", "Cote D.Ivoire"},
        {"HR", "Croatia"},
        {"CU", "Cuba"},
        {"CY", "Cyprus"},
        {"CZ", "Czech Republic"},
        {"DK", "Denmark"},
        {"DJ", "Djibouti"},
        {"DM", "Dominica"},
        {"DO", "Dominican Republic"},
        {"EC", "Ecuador"},
        {"EG", "Egypt"},
        {"SV", "El Salvador"},
        {"GQ", "Equatorial Guinea"},
        {"ER", "Eritrea"},
        {"EE", "Estonia"},
        {"ET", "Ethiopia"},
        {"FK", "Falkland Islands (Malvinas)"},
        {"FO", "Faroe Islands"},
        {"FJ", "Fiji"},
        {"FI", "Finland"},
        {"FR", "France"},
        {"GF", "French Guiana"},
        {"PF", "French Polynesia"},
        {"TF", "French Southern Territories"},
        {"GA", "Gabon"},
        {"GM", "Gambia"},
        {"GE", "Georgia"},
        {"GH", "Ghana"},
        {"GI", "Gibraltar"},
        {"GR", "Greece"},
        {"GL", "Greenland"},
        {"GD", "Grenada"},
        {"GP", "Guadeloupe"},
        {"GU", "Guam"},
        {"GT", "Guatemala"},
        {"GG", "Guernsey"},
        {"GN", "Guinea"},
        {"GW", "Guinea-Bissau"},
        {"GY", "Guyana"},
        {"HT", "Haiti"},
        {"HM", "Heard Island & Mcdonald Islands"},
        {"VA", "Holy See (Vatican City State)"},
        {"HN", "Honduras"},
        {"HK", "Hong Kong"},
        {"HU", "Hungary"},
        {"IS", "Iceland"},
        {"IN", "India"},
        {"ID", "Indonesia"},
        {"IR", "Iran, Islamic Republic Of"},
        {"IQ", "Iraq"},
        {"IE", "Ireland"},
        {"IM", "Isle Of Man"},
        {"IL", "Israel"},
        {"IT", "Italy"},
        {"JM", "Jamaica"},
        {"JP", "Japan"},
        {"JE", "Jersey"},
        {"JO", "Jordan"},
        {"KZ", "Kazakhstan"},
        {"KE", "Kenya"},
        {"KI", "Kiribati"},
        {"KR", "Korea"},
        {"KW", "Kuwait"},
        {"KG", "Kyrgyzstan"},
        {"LA", "Lao People.s Democratic Republic"},
        {"LV", "Latvia"},
        {"LB", "Lebanon"},
        {"LS", "Lesotho"},
        {"LR", "Liberia"},
        {"LY", "Libyan Arab Jamahiriya"},
        {"LI", "Liechtenstein"},
        {"LT", "Lithuania"},
        {"LU", "Luxembourg"},
        {"MO", "Macao"},
        {"MK", "Macedonia"},
        {"MG", "Madagascar"},
        {"MW", "Malawi"},
        {"MY", "Malaysia"},
        {"MV", "Maldives"},
        {"ML", "Mali"},
        {"MT", "Malta"},
        {"MH", "Marshall Islands"},
        {"MQ", "Martinique"},
        {"MR", "Mauritania"},
        {"MU", "Mauritius"},
        {"YT", "Mayotte"},
        {"MX", "Mexico"},
        {"FM", "Micronesia, Federated States Of"},
        {"MD", "Moldova"},
        {"MC", "Monaco"},
        {"MN", "Mongolia"},
        {"ME", "Montenegro"},
        {"MS", "Montserrat"},
        {"MA", "Morocco"},
        {"MZ", "Mozambique"},
        {"MM", "Myanmar"},
        {"NA", "Namibia"},
        {"NR", "Nauru"},
        {"NP", "Nepal"},
        {"NL", "Netherlands"},
        {"NC", "New Caledonia"},
        {"NZ", "New Zealand"},
        {"NI", "Nicaragua"},
        {"NE", "Niger"},
        {"NG", "Nigeria"},
        {"NU", "Niue"},
        {"NF", "Norfolk Island"},
        {"MP", "Northern Mariana Islands"},
        {"NO", "Norway"},
        {"OM", "Oman"},
        {"PK", "Pakistan"},
        {"PW", "Palau"},
        {"PS", "Palestinian Territory, Occupied"},
        {"PA", "Panama"},
        {"PG", "Papua New Guinea"},
        {"PY", "Paraguay"},
        {"PE", "Peru"},
        {"PH", "Philippines"},
        {"PN", "Pitcairn"},
        {"PL", "Poland"},
        {"PT", "Portugal"},
        {"PR", "Puerto Rico"},
        {"QA", "Qatar"},
        {"RE", "Reunion"},
        {"RO", "Romania"},
        {"RU", "Russian Federation"},
        {"RW", "Rwanda"},
        {"BL", "Saint Barthelemy"},
        {"SH", "Saint Helena"},
        {"KN", "Saint Kitts And Nevis"},
        {"LC", "Saint Lucia"},
        {"MF", "Saint Martin"},
        {"PM", "Saint Pierre And Miquelon"},
        {"VC", "Saint Vincent And Grenadines"},
        {"WS", "Samoa"},
        {"SM", "San Marino"},
        {"ST", "Sao Tome And Principe"},
        {"SA", "Saudi Arabia"},
        {"SN", "Senegal"},
        {"RS", "Serbia"},
        {"SC", "Seychelles"},
        {"SL", "Sierra Leone"},
        {"SG", "Singapore"},
        {"SK", "Slovakia"},
        {"SI", "Slovenia"},
        {"SB", "Solomon Islands"},
        {"SO", "Somalia"},
        {"ZA", "South Africa"},
        {"GS", "South Georgia And Sandwich Isl."},
        {"ES", "Spain"},
        {"LK", "Sri Lanka"},
        {"SD", "Sudan"},
        {"SR", "Suriname"},
        {"SJ", "Svalbard And Jan Mayen"},
        {"SZ", "Swaziland"},
        {"SE", "Sweden"},
        {"CH", "Switzerland"},
        {"SY", "Syrian Arab Republic"},
        {"TW", "Taiwan"},
        {"TJ", "Tajikistan"},
        {"TZ", "Tanzania"},
        {"TH", "Thailand"},
        {"TL", "Timor-Leste"},
        {"TG", "Togo"},
        {"TK", "Tokelau"},
        {"TO", "Tonga"},
        {"TT", "Trinidad And Tobago"},
        {"TN", "Tunisia"},
        {"TR", "Turkey"},
        {"TM", "Turkmenistan"},
        {"TC", "Turks And Caicos Islands"},
        {"TV", "Tuvalu"},
        {"UG", "Uganda"},
        {"UA", "Ukraine"},
        {"AE", "United Arab Emirates"},
        {"UM", "United States Outlying Islands"},
        {"UY", "Uruguay"},
        {"UZ", "Uzbekistan"},
        {"VU", "Vanuatu"},
        {"VE", "Venezuela"},
        {"VN", "Viet Nam"},
        {"VG", "Virgin Islands, British"},
        {"VI", "Virgin Islands, U.S."},
        {"WF", "Wallis And Futuna"},
        {"EH", "Western Sahara"},
        {"YE", "Yemen"},
        {"ZM", "Zambia"},
        {"ZW", "Zimbabwe"},
    };
    return list;
}

// Unlike the country, the choice is stored as its position, counted from 1: "European" is saved as
// "3". Reordering the list or removing an entry would therefore change the meaning of saved
// profiles; a new entry belongs at the end. The texts are shown as written here, without
// translation.
const std::vector<std::string>& profile_ethnicities() {
    static const std::vector<std::string> list = {
        "Caucasian",      "Afro American",   "European", "Hispanic",   "Indian",
        "Middle Eastern", "Native American", "Asian",    "Mixed Race", "Other Ethnicity",
        "Black",          "White",           "Colored",  "Green",      "Striped"};
    return list;
}

std::string UserDataScene::title() const {
    return lg("lg_optuserdata");
}

std::string UserDataScene::title_icon() const {
    return ui::theme50_folder() + "list_pref_usermanagement.png";
}

// The newest birth year on offer is eight years before the current year in local time. tm_year
// counts from 1900, so 2024 is held as 124 and gives 124 + 1900 - 8 = 2016. The wheel thus gains
// an entry at each new year.
int UserDataScene::last_year() {
    const std::time_t now = static_cast<std::time_t>(std::floor(core::now_seconds()));
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900 - 8;
}

// Unit "1" shows kilograms, "0" pounds, and any other value stones and pounds. Pounds are rounded
// down before the split into stones of 14: 75 kg is 165.3 lbs, so 165, which gives "165 lbs" or
// "11 st, 11 lbs". This is for display; the kilograms are what values() stores.
std::string UserDataScene::weight_label(int kilograms, const std::string& unit) {
    if (unit == "1")
        return core::numbersToLang(std::to_string(kilograms)) + " kg";
    const int pounds = static_cast<int>(std::floor(kilograms * 2.20462262));
    if (unit == "0")
        return core::numbersToLang(std::to_string(pounds)) + " lbs";
    return core::numbersToLang(std::to_string(pounds / 14)) + " st, " +
           core::numbersToLang(std::to_string(pounds % 14)) + " lbs";
}

// The order of each list defines the entry numbers, and the first label of every list is its "not
// given" entry. The lists are emptied first so that building the scene again does not append a
// second set.
void UserDataScene::make_labels() {
    const std::string choose = lg("lg_optuserdata_choose");
    for (auto& l : m_labels)
        l.clear();
    m_labels[year].push_back("----");
    // Starts one year after k_first_year, so 1941 is entry 2. The matching rule elsewhere is entry
    // = year - 1939.
    for (int y = k_first_year + 1; y <= last_year(); ++y)
        m_labels[year].push_back(core::numbersToLang(std::to_string(y)));
    m_labels[month].push_back("---");
    // The look decides between two month lists. Should the list hold fewer than twelve names, the
    // month's number fills in, so the wheel keeps 13 entries and the month offsets stay right.
    const auto& months = l10n::lg_list(ui::is_theme50() ? "lg_months" : "lg_months_s");
    for (int m = 0; m < 12; ++m)
        m_labels[month].push_back(m < static_cast<int>(months.size()) ? months[static_cast<std::size_t>(m)]
                                                                      : two_digits(m + 1));
    m_labels[day].push_back("--");
    for (int d = 1; d <= 31; ++d)
        m_labels[day].push_back(core::numbersToLang(two_digits(d)));
    m_labels[height].push_back(choose);
    // 100 cm becomes entry 2 and 220 cm entry 122.
    for (int h = k_min_height; h <= k_max_height; ++h)
        m_labels[height].push_back(core::numbersToLang(std::to_string(h)) + " cm");
    m_labels[weight].push_back(choose);
    // One entry per kilogram in every unit, so in stones or pounds the labels advance in uneven
    // steps while the entry numbers stay the same.
    for (int kg = k_min_weight; kg <= k_max_weight; ++kg)
        m_labels[weight].push_back(weight_label(kg, core::prefs().weight));
    m_labels[race].push_back(choose);
    for (const auto& e : profile_ethnicities())
        m_labels[race].push_back(e);
    m_labels[country].push_back(choose);
    for (const Country& c : profile_countries())
        m_labels[country].push_back(c.name);
}

// Turns the stored preferences into one start entry per wheel, the reverse of values(). Each
// missing preference has a default that leads to entry 1: dashes for the birth date, "0" for the
// numbers and "00" for the country.
std::vector<int> UserDataScene::start_entries() const {
    const std::string& user = core::prefs().actuserid;
    const std::string birth = core::db_getvaluepref(user, core::keys::o_bd, "----------");
    const int h = stored_number(core::db_getvaluepref(user, core::keys::o_he, "0"));
    const int w = stored_number(core::db_getvaluepref(user, core::keys::o_we, "0"));
    const int r = stored_number(core::db_getvaluepref(user, core::keys::o_rc, "0"));
    const std::string code = core::db_getvaluepref(user, core::keys::o_co, "00");

    // A stored value that no entry shows (a year after the wheel's end, a
    // height above 220, a value restored from elsewhere) opens at entry 1,
    // "not given", and is stored as that when the back control is used.
    auto in_range = [](int k, int count) { return k >= 1 && k <= count ? k : 1; };
    std::vector<int> start(wheel_count, 1);
    // The fields sit at characters 0, 5 and 8. "1985-07-23" gives year 1985 - 1939 = 46, month 7 +
    // 1 = 8 and day 23 + 1 = 24. Each part is read by itself, so a date with a missing month still
    // sets year and day.
    if (auto y = date_part(birth, 0, 4))
        start[year] = in_range(*y - (k_first_year - 1), entries(year));
    if (auto m = date_part(birth, 5, 2))
        start[month] = in_range(*m + 1, entries(month));
    if (auto d = date_part(birth, 8, 2))
        start[day] = in_range(*d + 1, entries(day));
    // A stored 180 cm opens at 180 - 98 = 82. Anything below the minimum, the default 0 included,
    // opens at entry 1.
    start[height] = h < k_min_height ? 1 : in_range(h - (k_min_height - 2), entries(height));
    // A stored 75 kg opens at 75 - 28 = 47.
    start[weight] = w < k_min_weight ? 1 : in_range(w - (k_min_weight - 2), entries(weight));
    // The stored number is already 0 for "not given" and counts from 1 otherwise, so one step is
    // enough: 3 opens at entry 4.
    start[race] = in_range(r + 1, entries(race));
    const auto& countries = profile_countries();
    // Adds 2 because the index counts from 0 and entry 1 is taken by "not given": "GB" at index 0
    // opens at entry 2. A code that is not in the list leaves the 1 set above.
    for (std::size_t i = 0; i < countries.size(); ++i)
        if (code == countries[i].code)
            start[country] = static_cast<int>(i) + 2;
    return start;
}

// Lays out the same three rows for both looks. The modern look records its pickers in m_framed,
// the classic one in m_rows; entry() and turn() find out from these which look was built.
void UserDataScene::build(Group& view, const Json&) {
    // The labels must exist before the wheels are made, since both kinds of picker take their
    // entries from them.
    make_labels();
    const std::vector<int> start = start_entries();
    const bool modern = ui::is_theme50();
    const double left = ui::min_vis_x() + 20;
    const double width = ui::visible_width() - 40;
    const double banner = app::state().bannerHeight;
    // Three rows of wheels between the title bar and the banner.
    const double top = 110;
    // The height left between the title bar and the banner, less a margin of 10.
    const double room = ui::min_vis_y() + ui::visible_height() - banner - top - 10;
    // A third of the room, but at most 280. With a room of 690 a row is 230 high, and after the
    // label band of 40 and a gap of 10 the wheel gets 180; with 916 the third would be 305, so 280
    // applies.
    const double row_h = std::min(280.0, room / 3);
    const double label_h = 40;
    const double wheel_h = row_h - label_h - 10;

    struct Part {
        Wheel wheel;
        double share; // of the row's width
    };
    // The shares of a row add up to 1. place_of() repeats this arrangement for the classic look,
    // so a wheel moved here must be moved there as well.
    const std::vector<std::vector<Part>> rows = {
        {{year, 2.0 / 7}, {month, 3.0 / 7}, {day, 2.0 / 7}},
        {{height, 0.5}, {weight, 0.5}},
        {{race, 0.5}, {country, 0.5}},
    };
    // One line per row, in the order of the rows above. The three date wheels share a single
    // label, hence the nullptr.
    const char* labels[3][2] = {{"lg_optuserdata_age", nullptr},
                                {"lg_optuserdata_height", "lg_optuserdata_weight"},
                                {"lg_optuserdata_race", "lg_optuserdata_country"}};
    const bool rtl = l10n::mirrored_layout();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const double y0 = top + row_h * static_cast<double>(r);
        const double wheel_top = y0 + label_h;
        // The labels: above the row's first wheel, and above the second
        // wheel where there is one of its own.
        for (int k = 0; k < 2; ++k) {
            if (!labels[r][k])
                continue;
            const double x = k == 0 ? 20 : 20 + width / 2;
            TextPtr t = add_label(view, lg(labels[r][k]), x, y0 + label_h / 2, 26);
            t->name = labels[r][k];
            // A long label (Russian) shrinks to its half of the row when the
            // row has a second one, so that the two never overlap.
            const double column = (labels[r][1] ? width / 2 : width) - 10;
            // The scale shrinks a label and never enlarges it. With a width of 600 and two labels
            // in the row, the column is 290, so a label 400 wide is scaled by 0.725. The height
            // test then works on the already reduced size and can lower the scale further.
            double scale = 1;
            if (t->width() > column)
                scale = column / t->width();
            // A tall script (Arabic) keeps inside its band above the wheels,
            // clear of the lowest entry of the row above.
            const double tall = label_h - 6;
            if (t->height() * scale > tall)
                scale = tall / t->height();
            // One factor for both axes keeps the proportions of the letters.
            t->xScale = t->yScale = scale;
        }
        if (modern) {
            double x = left;
            for (const Part& p : rows[r]) {
                const double w = width * p.share;
                // This local list hides the member function entries() inside the loop.
                std::vector<Json> entries(m_labels[p.wheel].begin(), m_labels[p.wheel].end());
                // In a mirrored layout the wheel's place is reflected within the row. With left 20
                // and width 600, the height wheel at 20 moves to 20 + 600 - 0 - 300 = 320, and the
                // weight wheel at 320 moves to 20. The 6 taken off the width leaves a gap between
                // neighbours.
                ui::newPicker::Made made = ui::newPicker::create(
                    &view, rtl ? left + width - (x - left) - w : x, wheel_top, w - 6, wheel_h, entries);
                made.picker->setIndex(start[static_cast<std::size_t>(p.wheel)]);
                made.group->name = std::string("wheel ") + std::to_string(p.wheel);
                m_framed[p.wheel] = made.picker;
                // x advances in left-to-right terms even when mirrored, because the reflection is
                // worked out anew for each wheel.
                x += w;
            }
        } else {
            native::PickerOptions options;
            options.left = left;
            options.top = wheel_top;
            options.width = width;
            options.height = wheel_h;
            options.fontSize = 24 * font_resize();
            // In the right-to-left language the wheels of a row run from
            // the right, as the labels above them do.
            std::vector<Part> parts = rows[r];
            if (rtl)
                std::reverse(parts.begin(), parts.end());
            for (const Part& p : parts) {
                native::PickerColumn column;
                column.labels = m_labels[p.wheel];
                column.startIndex = start[static_cast<std::size_t>(p.wheel)];
                column.width = width * p.share;
                options.columns.push_back(std::move(column));
            }
            // Kept by row number, since in this look one picker serves all the wheels of a row.
            m_rows[r] = native::newPickerWheel(&view, options);
            m_rows[r]->name = "wheels " + std::to_string(r + 1);
        }
    }
}

namespace {
// Where a wheel sits in the rows of the classic look: row and column.
std::pair<int, int> place_of(UserDataScene::Wheel w) {
    switch (w) {
    case UserDataScene::year:
        return {0, 1};
    case UserDataScene::month:
        return {0, 2};
    case UserDataScene::day:
        return {0, 3};
    case UserDataScene::height:
        return {1, 1};
    case UserDataScene::weight:
        return {1, 2};
    case UserDataScene::race:
        return {2, 1};
    default:
        return {2, 2};
    }
}
} // namespace

// Gives the column as it stands on screen. In a mirrored layout the order is reversed: in the date
// row of three, the year goes from column 1 to 3 - 1 + 1 = 3, the month stays at 2 and the day
// goes to 1. Without a picker in that row the plain column is returned, and the callers then test
// the row themselves.
std::pair<int, int> UserDataScene::column_of(Wheel wheel) const {
    auto [row, column] = place_of(wheel);
    if (l10n::mirrored_layout() && m_rows[row])
        column = m_rows[row]->numColumns() - column + 1;
    return {row, column};
}

// Reads the wheel in whichever look was built. A wheel that does not exist, or a value list too
// short for the column, counts as entry 1, so the caller sees "not given" rather than an error.
int UserDataScene::entry(Wheel wheel) const {
    if (m_framed[wheel])
        return m_framed[wheel]->getIndex();
    const auto [row, column] = column_of(wheel);
    if (!m_rows[row])
        return 1;
    const auto values = m_rows[row]->getValues();
    // Columns count from 1 and the vector from 0, hence the step down.
    return column <= static_cast<int>(values.size()) ? values[static_cast<std::size_t>(column - 1)].index : 1;
}

// The counterpart of entry(), with the same choice between the looks. It does nothing when the
// wheel has not been built, and k is passed on without a range check here.
void UserDataScene::turn(Wheel wheel, int k) {
    if (m_framed[wheel]) {
        m_framed[wheel]->setIndex(k);
        return;
    }
    const auto [row, column] = column_of(wheel);
    if (m_rows[row])
        m_rows[row]->selectValue(column, k);
}

// Converts the entries into the texts that are stored, undoing the offsets of start_entries().
UserDataScene::Values UserDataScene::values() const {
    // Keeps every entry within the wheel's own range. The inner max guards the clamp, whose upper
    // bound must not fall below the lower one when a wheel has no entries; such a wheel then
    // yields 1.
    auto at = [&](Wheel w) { return std::clamp(entry(w), 1, std::max(1, entries(w))); };
    Values v;
    const int y = at(year), m = at(month), d = at(day);
    // Entries 46, 8 and 24 give "1985-07-23". A part not given is written as dashes of the same
    // length, so the text is always ten characters when the year has four digits, and the other
    // parts keep their positions: without a year it reads "-----07-23".
    v.birth = (y == 1 ? std::string("----") : std::to_string(k_first_year - 1 + y)) + "-" +
              (m == 1 ? std::string("--") : two_digits(m - 1)) + "-" +
              (d == 1 ? std::string("--") : two_digits(d - 1));
    const int h = at(height), w = at(weight), r = at(race), c = at(country);
    // Entry 82 gives 82 + 100 - 2 = "180". "0" stands for not given, which is outside the wheel's
    // range and so cannot be mistaken for a height.
    v.height = h == 1 ? "0" : std::to_string(h + k_min_height - 2);
    v.weight = w == 1 ? "0" : std::to_string(w + k_min_weight - 2);
    // Needs no special case: entry 1 becomes "0" by the subtraction itself.
    v.race = std::to_string(r - 1);
    const auto& countries = profile_countries();
    // The second test keeps the index inside the list; an entry past its end is stored as "00",
    // the same as none chosen.
    v.country = c == 1 || c - 2 >= static_cast<int>(countries.size())
                    ? "00"
                    : countries[static_cast<std::size_t>(c - 2)].code;
    return v;
}

// Writes all five values, changed or not. Each is stored by itself: a failure is reported to the
// user and the next value is still tried, so a profile can be saved in part and several failures
// bring several reports.
void UserDataScene::save() {
    const Values v = values();
    core::saveanychange("1");
    const std::string& user = core::prefs().actuserid;
    if (!core::db_insertpref(user, core::keys::o_bd, v.birth))
        core::tell_not_saved();
    if (!core::db_insertpref(user, core::keys::o_he, v.height))
        core::tell_not_saved();
    if (!core::db_insertpref(user, core::keys::o_we, v.weight))
        core::tell_not_saved();
    if (!core::db_insertpref(user, core::keys::o_rc, v.race))
        core::tell_not_saved();
    if (!core::db_insertpref(user, core::keys::o_co, v.country))
        core::tell_not_saved();
}

// Saving comes first, while the wheels are still there to be read; the base class then carries out
// the usual back step.
void UserDataScene::backBtnRelease() {
    save();
    UserScene::backBtnRelease();
}

} // namespace users
