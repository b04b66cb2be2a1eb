/*
 * The partner e-mail (see partneremail.h).
 */
#include "community/partneremail.h"

#include "app/director.h"
#include "app/state.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/native/mail.h"
#include "platform/native/native.h"

#include <chrono>

namespace community {

using namespace platform;

namespace {

constexpr const char* k_months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads the year at position 0, the month at 5 and the day at 8, as in "2014-03-05"; the
// separators and anything after the tenth character are ignored. A part that is no number counts
// as 0, and a month or day of 0 makes the date fail ok(), which the callers test before they use
// it.
std::chrono::year_month_day civil(std::string_view key) {
    auto number = [&](std::size_t pos, std::size_t len) {
        return static_cast<int>(core::to_number(key.substr(pos, len)).value_or(0));
    };
    // This has to come before the first number(): substr throws when its start lies beyond the end
    // of the text. The empty date returned here is not ok() either.
    if (key.size() < 10)
        return std::chrono::year_month_day{};
    return std::chrono::year{number(0, 4)} / std::chrono::month{static_cast<unsigned>(number(5, 2))} /
           std::chrono::day{static_cast<unsigned>(number(8, 2))};
}

// "(" and the short weekday name of the day (Sunday first) and ")".
std::string weekday_mark(std::string_view key) {
    const std::chrono::year_month_day ymd = civil(key);
    if (!ymd.ok())
        return "()";
    // c_encoding counts from Sunday = 0 while the name list counts from 1. 2014-03-05 is a
    // Wednesday, so 3 becomes entry 4.
    const unsigned wd = std::chrono::weekday{std::chrono::sys_days{ymd}}.c_encoding();
    return "(" + l10n::lg_entry("lg_wkdays", static_cast<int>(wd) + 1) + ")";
}

// Levels other than 1 to 3, the empty one included, add no mark, so such a symptom is listed by
// its name alone.
std::string stars(const std::string& level) {
    if (level == "1")
        return "*";
    if (level == "2")
        return "**";
    if (level == "3")
        return "***";
    return {};
}

// The symptoms of a day in id order, each once: "Cramps**, Headache*, ".
std::string symptom_list(const std::string& value) {
    // The stored text holds pieces of id and level: "3-2*1-1" gives (3, "2") and (1, "1"), and the
    // output names symptom 1 with one star, then symptom 3 with two. A piece without a level keeps
    // an empty one.
    const l10n::OptionList& names = l10n::option_lists().mySymptoms;
    std::vector<std::pair<int, std::string>> pieces;
    for (const std::string& piece : core::decodeCommunication(value, "*")) {
        const std::vector<std::string> parts = core::decodeCommunication(piece, "-");
        const std::optional<double> id = core::to_number(parts[0]);
        if (!id)
            continue;
        pieces.emplace_back(static_cast<int>(*id), parts.size() > 1 ? parts[1] : std::string());
    }
    std::string out;
    const int count = static_cast<int>(names.size());
    // Walking the ids rather than the pieces gives the id order. The break keeps the first piece
    // of a repeated id, and an id outside the name list is never matched and so drops out.
    for (int id = 1; id <= count; ++id) {
        for (const auto& [piece_id, level] : pieces) {
            if (piece_id != id)
                continue;
            out += l10n::option_entry(names, id) + stars(level) + ", ";
            break;
        }
    }
    return out;
}

// " : Mood : Great (67%)", or "" when the day has no readable mood.
std::string mood_text(const std::optional<std::string>& value) {
    if (!value)
        return {};
    const std::optional<double> v = core::to_number(*value);
    if (!v)
        return {};
    // The stored value runs against the shown percentage: 0 is the best mood and shows as 100%.
    // The limits belong to the better side: 33 is still great and shows 67%, 67 is still casual
    // and shows 33%.
    const char* mood = *v > 67 ? "lg_mood_bad" : *v > 33 ? "lg_mood_casual" : "lg_mood_great";
    return " : " + l10n::lg("lg_mood") + " : " + l10n::lg(mood) + " (" + core::number_text(100 - *v) + "%)";
}

} // namespace

// A key that is no real date comes back unchanged, so the message still shows something for that
// day. Past the check the month is 1 to 12, which keeps the index into k_months in range.
std::string partner_mail_date(std::string_view day_key) {
    const std::chrono::year_month_day ymd = civil(day_key);
    if (!ymd.ok())
        return std::string(day_key);
    const unsigned month = static_cast<unsigned>(ymd.month());
    return core::makeprezero(static_cast<int>(static_cast<unsigned>(ymd.day()))) + "-" + k_months[month - 1] +
           "-" + std::to_string(static_cast<int>(ymd.year()));
}

std::string partner_mail_body(PartnerMailVariant variant) {
    const core::Prefs& p = core::prefs();
    const std::string today = core::create_fdate(p.tdyear, p.tdmonth, p.tdday);
    const std::string start = core::db_getlastperiod("");
    std::string body = "\n" + l10n::lg("lg_pn_himydear") + "\n\n";
    // Every prediction counts from the start of the last period. Without one this whole part is
    // left out, and the message consists of the greeting, the history or the no-data text, and the
    // closing line.
    if (!start.empty()) {
        const int ov = core::calc_tillnextov(start, today);
        const int pe = core::calc_tillnextpeold(start, today);
        const int due = core::calc_tillnextpe(start, today);
        // due is negative once the expected day has passed. At -6 the line reports 6 days; from -5
        // to -1 it is left out.
        if (variant == PartnerMailVariant::current && due <= -6)
            body += "[" + core::lgformat(l10n::lg("lg_peoverduepr"), -due) + "]\n\n";
        body += l10n::lg("lg_pn_ondayimhave") + "\n\n";
        // Six lines, counted in days from today: with ov = 10 they cover days 5 to 10, the first
        // five worded as fertile days and the last as the ovulation.
        for (int d = ov - 5; d <= ov; ++d) {
            const std::string day = core::add_days(today, d);
            body += partner_mail_date(day) + l10n::lg(d < ov ? "lg_pn_myhf" : "lg_pn_myov") +
                    weekday_mark(day) + "\n";
        }
        body += "\n";
        const int first = variant == PartnerMailVariant::current ? pe : due;
        // The lines cover periodlength days including the first: first = 3 and a length of 5 give
        // days 3 to 7. The first day has its own wording.
        for (int d = first; d <= first + p.periodlength - 1; ++d) {
            const std::string day = core::add_days(today, d);
            body += partner_mail_date(day) + l10n::lg(d == first ? "lg_pn_mypest" : "lg_pn_mype") +
                    weekday_mark(day) + "\n";
        }
    }
    body += "\n";

    std::string history;
    // Runs from today backwards, so the newest day comes first. A day with neither mood nor
    // symptoms gets no line.
    for (int back = 0; back < 3; ++back) {
        const std::string day = core::add_days(today, -back);
        const std::optional<std::string> sy = core::db_getvalue(day, core::keys::sy);
        const std::string symptoms = sy ? symptom_list(*sy) : std::string();
        const std::string mood = mood_text(core::db_getvalue(day, core::keys::mo));
        if (mood.empty() && symptoms.empty())
            continue;
        history += partner_mail_date(day) + mood;
        // When a day has both, the symptoms move to an indented line of their own below the mood;
        // alone, they follow the date directly.
        if (!mood.empty() && !symptoms.empty())
            history += "\n" + std::string(18, ' ');
        if (!symptoms.empty())
            history += " : " + l10n::lg("lg_sympt") + " : " + symptoms;
        history += "\n";
    }
    // The no-data text appears only when there is neither a prediction nor any history; a known
    // period start alone is enough to suppress it.
    if (!history.empty())
        body += l10n::lg("lg_pn_history") + "\n" + history;
    else if (start.empty())
        body += l10n::lg("lg_pn_nodata") + "\t\n\n";
    body += l10n::lg("lg_pn_havegday");
    return body;
}

std::string url_encode(std::string_view text) {
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += "\r\n";
        else
            crlf += c;
    }
    static constexpr char k_digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : crlf) {
        // As unsigned the byte is 0 to 255, so both halves index k_digits within 0 to 15. A signed
        // char would turn the bytes of accented letters negative. The UTF-8 bytes C3 A9 become
        // "%C3%A9", and a line feed ends up as "%0D%0A".
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";
        } else {
            out += '%';
            out += k_digits[c >> 4];
            out += k_digits[c & 15];
        }
    }
    return out;
}

void createPartnereMail(PartnerMailVariant variant) {
    const std::string body = partner_mail_body(variant);
    // The address is one single text, so the body must be encoded or its blanks, line breaks and
    // "&" would break it up. The subject here is fixed and already encoded, unlike the translated
    // one that the composer gets.
    if (variant == PartnerMailVariant::current && app::state().osxapp == 1) {
        native::openURL("mailto:?subject=Pelun%20Partner%20Info%20&body=" + url_encode(body));
        return;
    }
    native::MailOptions mail;
    mail.subject = l10n::lg("lg_pn_wzpinfo");
    mail.body = body;
    mail.isBodyHtml = false;
    // What the composer does with it is not examined: nothing follows either way.
    native::showPopup("mail", mail);
}

// Adds nothing to the view: the mail is handed over during the build, and the return to the
// calendar is scheduled whatever becomes of it.
void PartnerEmailScene::build(Group&, const Json&) {
    createPartnereMail(m_variant);
    back_to_calendar_soon(200);
}

void PartnerEmailScene::back_to_calendar_soon(double ms) {
    after(ms, [this] {
        // The change that brought this scene in may still be running; the
        // scene manager drops a request made meanwhile.
        if (app::director().changing()) {
            // Tries again every 50 ms until the running change is over. A dropped request would
            // leave the user on this empty scene.
            back_to_calendar_soon(50);
            return;
        }
        remove_listeners();
        app::director().changeScene(core::scenes::pelun);
    });
}

} // namespace community
