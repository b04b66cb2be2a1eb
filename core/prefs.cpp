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
    {core::keys::hps, &Prefs::hide_periodstart, true},  {core::keys::hpe, &Prefs::hide_periodend, true},
    {core::keys::hin, &Prefs::hide_intimate, true},     {core::keys::hpt, &Prefs::hide_pregtest, false},
    {core::keys::hno, &Prefs::hide_note, true},         {core::keys::htp, &Prefs::hide_tookpill, true},
    {core::keys::hte, &Prefs::hide_temperature, false}, {core::keys::hwe, &Prefs::hide_weight, true},
    {core::keys::hmo, &Prefs::hide_mood, true},         {core::keys::hsy, &Prefs::hide_symptoms, true},
    {core::keys::hbf, &Prefs::hide_bloodflow, true},    {core::keys::hov, &Prefs::hide_manovulation, true},
    {core::keys::hcm, &Prefs::hide_cervical, true},     {core::keys::hpm, &Prefs::hide_pregmode, true},
    {core::keys::hph, &Prefs::hide_photo, true},        {core::keys::hce, &Prefs::hide_cervix, true},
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

    put(0, keys::rnd_id, make_installation_id());

    put(u, keys::we, "0");
    put(u, keys::te, "0");
    if (g.derirUIAvailable) {
        put(u, keys::th, g.derirThemeID);
        p.acttheme = g.derirThemeID;
    } else {
        put(u, keys::th, "19");
    }
    put(u, keys::ws, "1");
    put(u, keys::ll, "4");
    put(u, keys::so, "0");
    put(u, keys::pl, "5");
    put(u, keys::pa, "1");
    put(u, keys::cl, "28");
    put(u, keys::ca, "1");
    put(u, keys::nft, "7:0");
    put(u, keys::nfd, "5");
    put(u, keys::bg, "1");
    put(u, keys::nf, "");
    put(u, keys::lu, "0");
    put(u, keys::hp, "0");
    put(u, keys::ho, "0");
    put(u, keys::ts, "0");
    put(u, keys::sd, "0");
    put(u, keys::sg, "0");
    // Without a language row the device language is followed.
    stored = db_deletepref(u, core::keys::la) && stored;

    put(0, keys::ln, now);
    put(0, keys::lb, now);
    put(0, keys::ac, "0");
    put(0, keys::ri, now);
    put(0, keys::re, now);
    put(0, keys::laulm, "");
    put(0, keys::lauld, "");
    put(0, keys::lbafile, "");
    put(0, keys::libn, "");
    put(0, keys::aub_m, "0");
    put(0, keys::aub_d, "0");
    put(0, keys::aus, "0");
    put(0, keys::badays, "5");

    put(u, keys::nro, "0");
    put(u, keys::nrd, today);
    put(u, keys::sfp, "0");
    put(u, keys::spb, "0");
    put(u, keys::prs, "0");
    put(u, keys::aea, "0");
    put(u, keys::sep, "0");
    put(u, keys::smp, "0");
    put(u, keys::nrout, "21");
    put(u, keys::nrin, "7");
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

    p.weight = text(core::keys::we, "0");
    p.temperature = text(core::keys::te, "0");
    p.acttheme = text(core::keys::th, "19");
    p.startwkday = text(core::keys::ws, "1");
    p.luteallength = text(core::keys::ll, "4");
    p.showoldpredicts = text(core::keys::so, "0");
    // Without a stored choice (a first start deletes it until the next
    // start, a new user has none) the language is the one the language
    // choice takes then: the device's, English for a language the app does
    // not know. So the mirrored layout, the digits and the date forms agree
    // with the texts in force, and a new user never inherits the language of
    // the user before.
    p.actlanguage =
        db_ifsetpref(u, core::keys::la) != 0 ? text(core::keys::la, "1") : shell_device_language();
    p.actnotification = text(core::keys::nf, "");
    p.actbadge = text(core::keys::bg, "1");
    p.notificationSound = text(core::keys::notsnd, "1");
    p.NfDays = number(core::keys::nfd, 5);
    // The ovulation reminders have a stepper of their own; until the user
    // sets it, the period's number serves both, so that what the reminder
    // screen shows for ovulation is what the planner uses.
    p.NfOvuDays = number(core::keys::nfod, p.NfDays);
    split_reminder_time(text(core::keys::nft, "7:0"), p.NfHour, p.NfMinute);
    // A damaged reminder time falls back to the default 7:00.
    if (p.NfHour.empty())
        p.NfHour = "7";
    if (p.NfMinute.empty())
        p.NfMinute = "0";

    p.hideperiod = text(core::keys::hp, "0");
    p.hideovulation = text(core::keys::ho, "0");
    p.tapsound = text(core::keys::ts, "0");
    p.showcycledays = text(core::keys::sd, "0");
    p.showgender = text(core::keys::sg, "0");
    p.showfollowPointer = text(core::keys::sfp, "0");
    p.shortpressButton = text(core::keys::spb, "0");
    p.protectedsex = text(core::keys::prs, "0");
    p.android_exityn = text(core::keys::aea, "0");
    p.showemailpartnercal = number(core::keys::sep, 0);
    p.showmoon = number(core::keys::smp, 0);
    g.autoloadnetworkerror = 0;
    g.gocambridge = 0;

    p.nuvaring = text(core::keys::nro, "0");
    p.nuvaringdate = db_getvaluepref(u, core::keys::nrd, today_key());
    p.nuvaring_out = number(core::keys::nrout, 21);
    p.nuvaring_in = number(core::keys::nrin, 7);
    for (const auto& h : hide_keys)
        p.*(h.mirror) = number(h.key, 0);

    p.autobackup_pelun = number_or(db_getvaluepref(0, core::keys::aub_m, "0"), 0);
    p.autobackup_dropbox = number_or(db_getvaluepref(0, core::keys::aub_d, "0"), 0);
    p.autosync = number_or(db_getvaluepref(0, core::keys::aus, "0"), 0);

    // The period length: the setting, or the average of the recorded periods.
    p.periodlength = number(core::keys::pl, 5);
    if (text(core::keys::pa, "1") == "1")
        p.periodlength = calc_avgperiodlength("", p.periodlength);

    // The cycle length: the setting, or the average since the latest
    // pregnancy end. Both are kept at one day or more, since every prediction
    // takes a remainder by it.
    p.cyclelength = cyclelength_setting(text(core::keys::cl, "28"));
    if (text(core::keys::ca, "1") == "1")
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
    if (!db_deletepref(prefs().actuserid, core::keys::li))
        tell_not_saved();
    globals().historytimerange_start = 0;
    globals().historytimerange_end = 0;
}

} // namespace core
