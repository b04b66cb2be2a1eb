/*
 * The partner information mail (see partner_mail.h).
 */
#include "legacy/partner_mail.h"

#include "calendar/daycells.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/native/mail.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace legacy {

namespace {

// Succeeds when three numbers are read, without checking their ranges or any text after the day.
// On failure some outputs may already be written, so callers must not use them then.
bool parse_key(const std::string& key, int& y, int& m, int& d) {
    return std::sscanf(key.c_str(), "%d-%d-%d", &y, &m, &d) == 3;
}

std::string weekday_of_key(const std::string& key) {
    int y = 0, m = 0, d = 0;
    if (!parse_key(key, y, m, d))
        return "()";
    // The lg_wkdays entries are numbered from 1, hence the + 1.
    return "(" + l10n::lg_entry("lg_wkdays", calendar::weekday_of(y, m, d) + 1) + ")";
}

// A higher stored value is a worse mood: up to 33 is great, above 33 up to 67 casual, above 67
// bad. The mail prints the reverse, so a stored 80 reads as bad with 20%.
std::string mood_word(double v) {
    if (v > 67 || v == 100)
        return l10n::lg("lg_mood_bad");
    if (v > 33)
        return l10n::lg("lg_mood_casual");
    return l10n::lg("lg_mood_great");
}

} // namespace

std::string mail_date(const std::string& key) {
    // The month names are fixed English and do not follow the app language, unlike the weekday
    // beside them.
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int y = 0, m = 0, d = 0;
    // The month check guards the array lookup below; a key that fails it is shown as stored.
    if (!parse_key(key, y, m, d) || m < 1 || m > 12)
        return key;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d-%s-%04d", d, months[m - 1], y);
    return buffer;
}

// Pieces are split at "*" and each holds an id, a dash and a level. "3-2*1-1" gives the name of
// symptom 1 with one star, then symptom 3 with two; the last ", " stays at the end.
std::string symptom_list(const std::string& stored) {
    std::vector<std::pair<int, std::string>> pairs;
    for (const std::string& piece : core::decodeCommunication(stored, "*")) {
        const auto dash = piece.find('-');
        if (dash == std::string::npos)
            continue;
        if (const auto id = core::to_number(piece.substr(0, dash)))
            pairs.emplace_back(static_cast<int>(*id), piece.substr(dash + 1));
    }
    const l10n::OptionList& names = l10n::option_lists().mySymptoms;
    // The highest id, not the number of names, ends the loop, so gaps in the ids do not cut the
    // list short. Stored ids above it are dropped.
    const int count = names.empty() ? 0 : names.rbegin()->first;
    std::string out;
    for (int id = 1; id <= count; ++id) {
        // If an id is stored twice, the first piece wins.
        auto it = std::find_if(pairs.begin(), pairs.end(), [id](const auto& p) { return p.first == id; });
        if (it == pairs.end())
            continue;
        out += l10n::option_entry(names, id);
        // Any other level lists the name without stars; the check also keeps the subtraction
        // within 1 to 3.
        if (it->second == "1" || it->second == "2" || it->second == "3")
            out += std::string(std::size_t(it->second[0] - '0'), '*');
        out += ", ";
    }
    return out;
}

// The coming days need a last period start, while the history needs only entries. The no-data text
// appears when both are missing.
std::string partner_mail_body() {
    using l10n::lg;
    const core::Prefs& p = core::prefs();
    const std::string today = core::date_to_string(p.tdyear, p.tdmonth, p.tdday);
    std::string body = "\n" + lg("lg_pn_himydear") + "\n\n";
    const std::string start = core::db_getlastperiod("");
    auto line = [&](long long offset, const std::string& label) {
        const std::string key = core::add_days(today, offset);
        body += mail_date(key) + label + weekday_of_key(key) + "\n";
    };
    if (!start.empty()) {
        body += lg("lg_pn_ondayimhave") + "\n\n";
        const int ov = core::calc_tillnextov(start, today);
        // Six lines, five fertile days and then ovulation. With ov = 3 the offsets run from -2 to
        // 3, so days already past can be listed.
        for (int i = ov - 5; i <= ov; ++i)
            line(i, lg(i == ov ? "lg_pn_myov" : "lg_pn_myhf"));
        body += "\n";
        const int pe = core::calc_tillnextpe(start, today);
        // With pe = 10 and a period length of 5 the offsets are 10 to 14, and the first has its
        // own label.
        for (int i = 0; i < p.periodlength; ++i)
            line(pe + i, lg(i == 0 ? "lg_pn_mypest" : "lg_pn_mype"));
    }
    body += "\n";
    std::string history;
    for (int back = 0; back <= 2; ++back) {
        const std::string key = core::add_days(today, -back);
        const std::string mood = core::db_getvalue(key, core::keys::mo, "");
        const std::string sy = core::db_getvalue(key, core::keys::sy, "");
        const std::string symptoms = sy.empty() ? std::string() : symptom_list(sy);
        if (mood.empty() && sy.empty())
            continue;
        history += mail_date(key);
        if (!mood.empty()) {
            // A mood that is no number counts as 0 and so reads as great with 100%.
            const double v = core::to_number(mood).value_or(0);
            history +=
                " : " + lg("lg_mood") + " : " + mood_word(v) + " (" + core::number_text(100 - v) + "%)";
        }
        // With both entries the symptoms go on a second, indented line under the same date.
        if (!mood.empty() && !sy.empty())
            history += "\n" + std::string(18, ' ');
        if (!sy.empty())
            history += " : " + lg("lg_sympt") + " : " + symptoms;
        history += "\n";
    }
    if (!history.empty())
        body += lg("lg_pn_history") + "\n" + history;
    else if (start.empty())
        body += lg("lg_pn_nodata") + "\t\n\n";
    body += lg("lg_pn_havegday");
    return body;
}

void createPartnereMail() {
    platform::native::MailOptions options;
    options.subject = l10n::lg("lg_pn_wzpinfo");
    options.body = partner_mail_body();
    // The body is laid out with line breaks and spaces, which HTML would collapse.
    options.isBodyHtml = false;
    platform::native::showPopup("mail", options);
}

} // namespace legacy
