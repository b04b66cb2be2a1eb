/*
 * Writing the first-start preferences and loading the preference mirrors.
 */
#include "core/prefs.h"

#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/services.h"
#include "core/shell_link.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"

#include <openssl/rand.h>

#include <cmath>
#include <ctime>
#include <random>

namespace core {

namespace {

// The day screen's hide keys with their mirrors. `setbasicprefs` writes all
// of them but "!hpt!" and "!hte!".
struct HideKey {
    const char* key;
    int Prefs::*mirror;
    bool written_at_first_start;
};

const HideKey hide_keys[] = {
    {"!hps!", &Prefs::hide_periodstart, true},  {"!hpe!", &Prefs::hide_periodend, true},
    {"!hin!", &Prefs::hide_intimate, true},     {"!hpt!", &Prefs::hide_pregtest, false},
    {"!hno!", &Prefs::hide_note, true},         {"!htp!", &Prefs::hide_tookpill, true},
    {"!hte!", &Prefs::hide_temperature, false}, {"!hwe!", &Prefs::hide_weight, true},
    {"!hmo!", &Prefs::hide_mood, true},         {"!hsy!", &Prefs::hide_symptoms, true},
    {"!hbf!", &Prefs::hide_bloodflow, true},    {"!hov!", &Prefs::hide_manovulation, true},
    {"!hcm!", &Prefs::hide_cervical, true},     {"!hpm!", &Prefs::hide_pregmode, true},
    {"!hph!", &Prefs::hide_photo, true},        {"!hce!", &Prefs::hide_cervix, true},
};

// A stored number; a text that is not a number gives the reader's default.
int number_or(const std::string& text, int fallback) {
    auto v = to_number(text);
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 1e9)
        return fallback;
    return static_cast<int>(std::floor(*v));
}

// The first run of digits followed by ":" and the run of digits after the first ":".
void split_reminder_time(const std::string& text, std::string& hour, std::string& minute) {
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    hour.clear();
    minute.clear();
    for (std::size_t i = 0; i < text.size();) {
        if (!is_digit(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && is_digit(text[j]))
            ++j;
        if (j < text.size() && text[j] == ':') {
            hour = text.substr(i, j - i);
            break;
        }
        i = j;
    }
    auto colon = text.find(':');
    if (colon != std::string::npos) {
        std::size_t j = colon + 1;
        while (j < text.size() && is_digit(text[j]))
            ++j;
        minute = text.substr(colon + 1, j - colon - 1);
    }
}

std::string now_text() {
    return number_text(static_cast<long long>(std::floor(now_seconds())));
}

} // namespace

std::string make_installation_id() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) {
        std::random_device rd;
        for (auto& c : b)
            c = static_cast<unsigned char>(rd());
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80); // variant 1
    static const char hex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id += '-';
        id += hex[b[i] >> 4];
        id += hex[b[i] & 0x0f];
    }
    return id;
}

int cyclelength_setting(const std::string& text) {
    const int v = number_or(text, 28);
    // Every prediction takes a remainder by the cycle length: below one day
    // it would divide by zero. Any other stored length is the user's.
    return v < 1 ? 1 : v;
}

bool setbasicprefs() {
    // Every default is tried, and the answer says whether all were stored.
    bool stored = true;
    const auto put = [&stored](const TextValue& userId, const TextValue& key, const TextValue& value) {
        stored = db_insertpref(userId, key, value) && stored;
    };
    auto& p = prefs();
    auto& g = globals();
    const std::string& u = p.actuserid;
    const std::string now = now_text();
    const std::string today = day_key_of(now_seconds());

    put(0, "!rnd_id!", make_installation_id());

    put(u, "!we!", "0");
    put(u, "!te!", "0");
    if (g.derirUIAvailable) {
        put(u, "!th!", g.derirThemeID);
        p.acttheme = g.derirThemeID;
    } else {
        put(u, "!th!", "19");
    }
    put(u, "!ws!", "1");
    put(u, "!ll!", "4");
    put(u, "!so!", "0");
    put(u, "!pl!", "5");
    put(u, "!pa!", "1");
    put(u, "!cl!", "28");
    put(u, "!ca!", "1");
    put(u, "!nft!", "7:0");
    put(u, "!nfd!", "5");
    put(u, "!bg!", "1");
    put(u, "!nf!", "");
    put(u, "!lu!", "0");
    put(u, "!hp!", "0");
    put(u, "!ho!", "0");
    put(u, "!ts!", "0");
    put(u, "!sd!", "0");
    put(u, "!sg!", "0");
    // Without a language row the device language is followed.
    stored = db_deletepref(u, "!la!") && stored;

    put(0, "!ln!", now);
    put(0, "!lb!", now);
    put(0, "!ac!", "0");
    put(0, "!ri!", now);
    put(0, "!re!", now);
    put(0, "!laulm!", "");
    put(0, "!lauld!", "");
    put(0, "!lbafile!", "");
    put(0, "!libn!", "");
    put(0, "!aub_m!", "0");
    put(0, "!aub_d!", "0");
    put(0, "!aus!", "0");
    put(0, "!badays!", "5");

    put(u, "!nro!", "0");
    put(u, "!nrd!", today);
    put(u, "!sfp!", "0");
    put(u, "!spb!", "0");
    put(u, "!prs!", "0");
    put(u, "!aea!", "0");
    put(u, "!sep!", "0");
    put(u, "!smp!", "0");
    put(u, "!nrout!", "21");
    put(u, "!nrin!", "7");
    for (const auto& h : hide_keys)
        if (h.written_at_first_start)
            put(u, h.key, "0");
    for (int i = 1; i <= 10; ++i)
        put(u, keys::ic(i), theme_indi_org(i));

    g.lastinfobarnewsrequest = 0;
    return stored;
}

void loadbasicprefs() {
    auto& p = prefs();
    auto& g = globals();
    const std::string u = p.actuserid;

    const double now = now_seconds();
    {
        std::time_t t = static_cast<std::time_t>(std::floor(now));
        std::tm lt{};
        localtime_r(&t, &lt);
        p.tdyear = lt.tm_year + 1900;
        p.tdmonth = lt.tm_mon + 1;
        p.tdday = lt.tm_mday;
    }

    auto text = [&](const char* key, const char* fallback) { return db_getvaluepref(u, key, fallback); };
    auto number = [&](const char* key, int fallback) { return number_or(text(key, ""), fallback); };

    p.weight = text("!we!", "0");
    p.temperature = text("!te!", "0");
    p.acttheme = text("!th!", "19");
    p.startwkday = text("!ws!", "1");
    p.luteallength = text("!ll!", "4");
    p.showoldpredicts = text("!so!", "0");
    // Without a stored choice (a first start deletes it until the next
    // start, a new user has none) the language is the one the language
    // choice takes then: the device's, English for a language the app does
    // not know. So the mirrored layout, the digits and the date forms agree
    // with the texts in force, and a new user never inherits the language of
    // the user before.
    p.actlanguage = db_ifsetpref(u, "!la!") != 0 ? text("!la!", "1") : shell_device_language();
    p.actnotification = text("!nf!", "");
    p.actbadge = text("!bg!", "1");
    p.notificationSound = text("!notsnd!", "1");
    p.NfDays = number("!nfd!", 5);
    // The ovulation reminders have a stepper of their own; until the user
    // sets it, the period's number serves both, so that what the reminder
    // screen shows for ovulation is what the planner uses.
    p.NfOvuDays = number("!nfod!", p.NfDays);
    split_reminder_time(text("!nft!", "7:0"), p.NfHour, p.NfMinute);
    // A damaged reminder time falls back to the default 7:00.
    if (p.NfHour.empty())
        p.NfHour = "7";
    if (p.NfMinute.empty())
        p.NfMinute = "0";

    p.hideperiod = text("!hp!", "0");
    p.hideovulation = text("!ho!", "0");
    p.tapsound = text("!ts!", "0");
    p.showcycledays = text("!sd!", "0");
    p.showgender = text("!sg!", "0");
    p.showfollowPointer = text("!sfp!", "0");
    p.shortpressButton = text("!spb!", "0");
    p.protectedsex = text("!prs!", "0");
    p.android_exityn = text("!aea!", "0");
    p.showemailpartnercal = number("!sep!", 0);
    p.showmoon = number("!smp!", 0);
    g.autoloadnetworkerror = 0;
    g.gocambridge = 0;

    p.nuvaring = text("!nro!", "0");
    p.nuvaringdate = db_getvaluepref(u, "!nrd!", today_key());
    p.nuvaring_out = number("!nrout!", 21);
    p.nuvaring_in = number("!nrin!", 7);
    for (const auto& h : hide_keys)
        p.*(h.mirror) = number(h.key, 0);

    p.autobackup_pelun = number_or(db_getvaluepref(0, "!aub_m!", "0"), 0);
    p.autobackup_dropbox = number_or(db_getvaluepref(0, "!aub_d!", "0"), 0);
    p.autosync = number_or(db_getvaluepref(0, "!aus!", "0"), 0);

    // The period length: the setting, or the average of the recorded periods.
    p.periodlength = number("!pl!", 5);
    if (text("!pa!", "1") == "1")
        p.periodlength = calc_avgperiodlength("", p.periodlength);

    // The cycle length: the setting, or the average since the latest
    // pregnancy end. Both are kept at one day or more, since every prediction
    // takes a remainder by it.
    p.cyclelength = cyclelength_setting(text("!cl!", "28"));
    if (text("!ca!", "1") == "1")
        p.cyclelength = calc_avgcyclelength(db_latestendpregnancy(""), p.cyclelength);
    if (p.cyclelength < 1)
        p.cyclelength = 1;

    setglobalcolors(p.acttheme);

    if (auto* ga = services().googleAnalytics)
        ga->logEvent({{"category", "Theme"},
                      {"label", "CurrentTheme"},
                      {"action", p.acttheme},
                      {"value", p.acttheme}});
}

void resettempvars() {
    if (!db_deletepref(prefs().actuserid, "!li!"))
        tell_not_saved();
    globals().historytimerange_start = 0;
    globals().historytimerange_end = 0;
}

} // namespace core
