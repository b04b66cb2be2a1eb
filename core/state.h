/*
 * The shared state of the core library: the preference mirrors that
 * `loadbasicprefs` fills, and the few run-time globals and hooks that the
 * core library reads or writes on behalf of the app shell. Each lives in one
 * plain struct reached through one accessor; every member keeps the app's
 * own name and type (a text is a std::string, a number a number: "1" is not 1).
 */
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace core {

// The active user and the mirrors of the preferences. The start-up copies
// the device-wide "!au!" into actuserid; `loadbasicprefs` fills the rest
// from the active user's rows. The member defaults are the readers'
// defaults, so a user without preference rows gets exactly these.
struct Prefs {
    std::string actuserid; // the active user's id, as text ("1")

    // Today, as numbers.
    int tdyear = 1970;
    int tdmonth = 1;
    int tdday = 1;

    std::string weight = "0";          // "!we!": "0" pounds, "1" kilograms, "2" stone
    std::string temperature = "0";     // "!te!": "0" Fahrenheit, "1" Celsius
    std::string acttheme = "19";       // "!th!"
    std::string startwkday = "1";      // "!ws!": 0 Sunday .. 6 Saturday
    std::string luteallength = "4";    // "!ll!": "4" half the cycle, else days
    std::string showoldpredicts = "0"; // "!so!"

    // Cycle parameters: the settings "!pl!" and "!cl!" or the averages.
    int periodlength = 5;
    int cyclelength = 28;

    std::string NfHour = "7";            // from "!nft!"
    std::string NfMinute = "0";          // from "!nft!"
    int NfDays = 5;                      // "!nfd!"
    int NfOvuDays = 5;                   // "!nfod!"
    std::string actbadge = "1";          // "!bg!"
    std::string actnotification;         // "!nf!"
    std::string notificationSound = "1"; // "!notsnd!"
    std::string actlanguage = "1";       // "!la!"

    std::string hideperiod = "0";        // "!hp!"
    std::string hideovulation = "0";     // "!ho!"
    std::string tapsound = "0";          // "!ts!"
    std::string showcycledays = "0";     // "!sd!"
    std::string showgender = "0";        // "!sg!"
    std::string showfollowPointer = "0"; // "!sfp!"
    std::string shortpressButton = "0";  // "!spb!"
    std::string protectedsex = "0";      // "!prs!"
    std::string android_exityn = "0";    // "!aea!"
    int showemailpartnercal = 0;         // "!sep!"
    int showmoon = 0;                    // "!smp!"

    std::string nuvaring = "0"; // "!nro!"
    std::string nuvaringdate;   // "!nrd!", a day key (default today)
    int nuvaring_out = 21;      // "!nrout!"
    int nuvaring_in = 7;        // "!nrin!"

    // Rows of the day screen that the user hid (1) or shows (0).
    int hide_periodstart = 0;  // "!hps!"
    int hide_periodend = 0;    // "!hpe!"
    int hide_intimate = 0;     // "!hin!"
    int hide_pregtest = 0;     // "!hpt!"
    int hide_note = 0;         // "!hno!"
    int hide_tookpill = 0;     // "!htp!"
    int hide_temperature = 0;  // "!hte!"
    int hide_weight = 0;       // "!hwe!"
    int hide_mood = 0;         // "!hmo!"
    int hide_symptoms = 0;     // "!hsy!"
    int hide_bloodflow = 0;    // "!hbf!"
    int hide_manovulation = 0; // "!hov!"
    int hide_cervical = 0;     // "!hcm!"
    int hide_pregmode = 0;     // "!hpm!"
    int hide_photo = 0;        // "!hph!"
    int hide_cervix = 0;       // "!hce!"

    // Device-wide automatic backup switches (1 on).
    int autobackup_pelun = 0;   // "!aub_m!"
    int autobackup_dropbox = 0; // "!aub_d!"
    int autosync = 0;           // "!aus!"
};

Prefs& prefs();

// Run-time globals that the start-up gives their values and the core
// library reads or resets, and the hooks through which the core library
// reaches services of the layers above it (sound, language lists, log).
struct CoreGlobals {
    // Predictions may start the next period from a manual ovulation mark.
    // The start-up sets it to "1", so the rule is always in force.
    std::string calcnpfrommanovulation = "1";

    // Two flags that `loadbasicprefs` resets on its way.
    int autoloadnetworkerror = 0;
    int gocambridge = 0;

    // Unix time of the info bar's last news request (0: never).
    double lastinfobarnewsrequest = 0;
    // The time range of the history list: the number 0 (no range) or a day
    // key, which need not be a real date ("2014-04-31", month "00").
    nlohmann::json historytimerange_start = 0;
    nlohmann::json historytimerange_end = 0;

    // The new look: its theme id and whether it is offered.
    bool derirUIAvailable = false;
    std::string derirThemeID = "50";

    // The id of the individual theme last downloaded ("" until one is).
    std::string theme_indi_oid;
    // Start values of the individual theme's ten colours, RRGGBBAA.
    std::string theme_indi_org1 = "6a6a6a9f";
    std::string theme_indi_org2 = "dffe14d1";
    std::string theme_indi_org3 = "ffffffbc";
    std::string theme_indi_org4 = "ffffffa5";
    std::string theme_indi_org5 = "ffffffd1";
    std::string theme_indi_org6 = "ffffffff";
    std::string theme_indi_org7 = "0000002d";
    std::string theme_indi_org8 = "0000002d";
    std::string theme_indi_org9 = "00000033";
    std::string theme_indi_org10 = "000000ff";

    // Plays the loaded tap sound (`tapSound`); empty until the app shell loads it.
    std::function<void()> tapSound;
    // A list of the active language by name: "lg_wkdaysfull" (seven weekday
    // names, Sunday first) and "monthlist" (twelve month names). The
    // localisation installs it; without it every list is empty.
    std::function<std::vector<std::string>(const std::string& name)> language_list;
    // Writes one line to the app's log; standard error until the logger exists.
    std::function<void(const std::string& line)> log;
    // Further named globals for the diagnostic dumps (the language texts and
    // the app shell's run-time state), installed by the layers that own them.
    std::function<std::vector<std::pair<std::string, nlohmann::json>>()> named_globals;
};

CoreGlobals& globals();

// The individual theme's start colour number i (1 to 10), "" for others.
const std::string& theme_indi_org(int i);

// Writes a line through the log hook.
void core_log(const std::string& line);

} // namespace core
