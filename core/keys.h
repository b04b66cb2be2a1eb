/*
 * The storage keys: the kinds of the day entries in the table `data` and the
 * names of the preferences in the table `prefs` of "pelun.db", each named once.
 * A constant is called after its key without the exclamation marks (`sp` for
 * "!sp!"), so a reader who knows the stored key finds its name. The texts are
 * the stored format: changing one loses what users have recorded under it.
 *
 * "device" marks a preference stored for user 0 (device-wide), "user" one
 * stored per user; a day entry belongs to the active user.
 */
#pragma once

#include <string>
#include <string_view>

namespace core::keys {

// ---- Day entries (table `data`, column `kind`) -----------------------------
inline constexpr const char* sp = "!sp!"; // the start of a period
inline constexpr const char* ep = "!ep!"; // the end of a period
inline constexpr const char* pr = "!pr!"; // the start of a pregnancy
inline constexpr const char* pe = "!pe!"; // the end of a pregnancy
inline constexpr const char* tp = "!tp!"; // the pill was taken that day
inline constexpr const char* hs = "!hs!"; // the old single intercourse flag, turned into intercourse entries
inline constexpr const char* ov = "!ov!"; // ovulation: "" confirmed, "1" highly fertile
inline constexpr const char* pt = "!pt!"; // a pregnancy test and its result
inline constexpr const char* ba = "!ba!"; // the basal temperature, in Fahrenheit
inline constexpr const char* no = "!no!"; // the day's note
inline constexpr const char* mo = "!mo!"; // the mood, 0 to 100
inline constexpr const char* bf = "!bf!"; // the bleeding strength, 0 to 100
inline constexpr const char* cm = "!cm!"; // the cervical mucus, the id of the chosen kind
inline constexpr const char* ce = "!ce!"; // the cervix, four values "a*b*c*d"
inline constexpr const char* sy = "!sy!"; // the symptoms and their levels
// A day entry: the weight, in pounds. A user preference: the weight unit,
// "0" pounds, "1" kilograms, "2" stone.
inline constexpr const char* we = "!we!";

// ---- The active user and the users' own data -------------------------------
inline constexpr const char* au = "!au!";     // device: the id of the active user
inline constexpr const char* o_bd = "!o_bd!"; // user: the birth date in the user data form
inline constexpr const char* o_co = "!o_co!"; // user: the country code in the user data form
inline constexpr const char* o_he = "!o_he!"; // user: the height in the user data form
inline constexpr const char* o_rc = "!o_rc!"; // user: the ethnic group in the user data form
inline constexpr const char* o_we = "!o_we!"; // user: the weight in the user data form

// ---- Cycle settings --------------------------------------------------------
inline constexpr const char* pl = "!pl!"; // user: the period length setting, in days
inline constexpr const char* pa = "!pa!"; // user: "1" the period length is the average of the recorded ones
inline constexpr const char* cl = "!cl!"; // user: the cycle length setting, in days
inline constexpr const char* ca = "!ca!"; // user: "1" the cycle length is the average of the recorded ones
inline constexpr const char* ll = "!ll!"; // user: the luteal phase, "4" half the cycle, else days
inline constexpr const char* ws = "!ws!"; // user: the first day of the week, 0 Sunday .. 6 Saturday
inline constexpr const char* te = "!te!"; // user: the temperature unit, "0" Fahrenheit, "1" Celsius
inline constexpr const char* la = "!la!"; // user: the interface language, the app's own number

// ---- Look and switches of the calendar --------------------------------------
inline constexpr const char* th = "!th!";   // user: the theme number (device: the theme before any user)
inline constexpr const char* so = "!so!";   // user: "1" shows past predictions
inline constexpr const char* sd = "!sd!";   // user: "1" shows the cycle days
inline constexpr const char* sg = "!sg!";   // user: "1" shows the gender guess
inline constexpr const char* smp = "!smp!"; // user: 1 shows the moon phases
inline constexpr const char* hp = "!hp!";   // user: "1" hides the predicted periods
inline constexpr const char* ho = "!ho!";   // user: "1" hides the predicted ovulation
inline constexpr const char* ts = "!ts!";   // user: "1" plays the tap sound
inline constexpr const char* sfp = "!sfp!"; // user: "1" shows the follow pointer
inline constexpr const char* spb = "!spb!"; // user: "1" the buttons act on a short press
inline constexpr const char* sep = "!sep!"; // user: 1 shows the partner mail button on the calendar
inline constexpr const char* aea = "!aea!"; // user: "1" asks before leaving the app (Android)
inline constexpr const char* prs = "!prs!"; // user: "1" intercourse entries default to protected
inline constexpr const char* li = "!li!";   // user: the rows the history list's filter hides

// Which day editors are hidden: 1 hidden, 0 shown (user).
inline constexpr const char* hps = "!hps!"; // the period start
inline constexpr const char* hpe = "!hpe!"; // the period end
inline constexpr const char* hin = "!hin!"; // intercourse
inline constexpr const char* hpt = "!hpt!"; // the pregnancy test
inline constexpr const char* hno = "!hno!"; // the note
inline constexpr const char* htp = "!htp!"; // the pill
inline constexpr const char* hte = "!hte!"; // the temperature
inline constexpr const char* hwe = "!hwe!"; // the weight
inline constexpr const char* hmo = "!hmo!"; // the mood
inline constexpr const char* hsy = "!hsy!"; // the symptoms
inline constexpr const char* hbf = "!hbf!"; // the bleeding strength
inline constexpr const char* hov = "!hov!"; // the ovulation the user marks
inline constexpr const char* hcm = "!hcm!"; // the cervical mucus
inline constexpr const char* hpm = "!hpm!"; // the pregnancy mode
inline constexpr const char* hph = "!hph!"; // the photo
inline constexpr const char* hce = "!hce!"; // the cervix

// ---- Reminders ---------------------------------------------------------------
inline constexpr const char* nf = "!nf!";     // user: the reminder kinds switched on, one digit each
inline constexpr const char* nfd = "!nfd!";   // user: the days before a period that its reminder comes
inline constexpr const char* nfod = "!nfod!"; // user: the days before an ovulation that its reminder comes
inline constexpr const char* nft = "!nft!";   // user: the reminder time, "hour:minute"
inline constexpr const char* bg = "!bg!";     // user: what the app icon's badge shows, a digit
inline constexpr const char* notsnd = "!notsnd!";       // user: "1" the reminders play a sound
inline constexpr const char* nro = "!nro!";             // user: "1" the contraceptive ring schedule is on
inline constexpr const char* nrd = "!nrd!";             // user: the day key the ring schedule starts on
inline constexpr const char* nrout = "!nrout!";         // user: the days the ring stays in
inline constexpr const char* nrin = "!nrin!";           // user: the ring-free days
inline constexpr const char* setnot = "!setnot!";       // device: "1" the reminders were set up once
inline constexpr const char* neurafail = "!neurafail!"; // user: "1" the partner reminder sign-up failed
inline constexpr const char* sNTA = "!sNTA!";           // user: "1" the partner reminder offer was shown
inline constexpr const char* derirIntro =
    "!derirIntro!"; // device: "1" the partner reminder introduction was seen

// ---- The passcode --------------------------------------------------------------
inline constexpr const char* pw = "!pw!";       // device: the passcode
inline constexpr const char* empw = "!empw!";   // device: the passcode's recovery address
inline constexpr const char* tchID = "!tchID!"; // device: "1" the fingerprint opens the lock

// ---- Backup ----------------------------------------------------------------------
inline constexpr const char* pelbem = "!pelbem!"; // device: the backup account's address, as typed
inline constexpr const char* pelbid = "!pelbid!"; // device: the backup id on the app's server
inline constexpr const char* aub_m = "!aub_m!";   // device: 1 the automatic backup to the app's server is on
inline constexpr const char* aub_d = "!aub_d!";   // device: 1 the automatic backup to the file service is on
inline constexpr const char* aus = "!aus!";       // device: 1 the automatic sync is on
inline constexpr const char* badays = "!badays!"; // device: the days between automatic backups
inline constexpr const char* lb = "!lb!";         // device: the time of the last backup
inline constexpr const char* laulm = "!laulm!";   // device: the marker of the last upload to the app's server
inline constexpr const char* lauld = "!lauld!";   // device: the time of the last upload to the file service
inline constexpr const char* lbafile = "!lbafile!"; // device: the time the last backup file was made
inline constexpr const char* abs =
    "!abs!"; // device: "1" an upload is unconfirmed, "2" taken from another device
inline constexpr const char* abwarn = "!abwarn!"; // device: "1" the automatic backup advice was shown
inline constexpr const char* rnd_id = "!rnd_id!"; // device: the anonymous installation id

// ---- Times and first start -------------------------------------------------------
inline constexpr const char* fs = "!fs!";   // device: "1" while the first start is pending
inline constexpr const char* fst = "!fst!"; // device: the time of the first start
inline constexpr const char* lu = "!lu!";   // device: the time the app was last used
inline constexpr const char* ln = "!ln!";   // device: the time the reminders were last planned
inline constexpr const char* ac = "!ac!";   // device: 1 the reminders must be planned again
inline constexpr const char* fsInfoVer =
    "!fsInfoVer!"; // device: the version of the full-screen notice last shown

// ---- Consent and the terms -----------------------------------------------------
inline constexpr const char* tm_ver = "!tm_ver!"; // device: the version of the terms agreed to
inline constexpr const char* tm_bu = "!tm_bu!";   // device: the answer to the terms of the server backup
inline constexpr const char* tm_com = "!tm_com!"; // device: the answer to the terms of the community
inline constexpr const char* atts = "!atts!";     // device: the tracking permission status last seen
inline constexpr const char* logerr = "!logerr!"; // device: "1" errors are logged to the server

// ---- Ads ---------------------------------------------------------------------------
inline constexpr const char* ri = "!ri!";         // device: the time the last interstitial was shown
inline constexpr const char* ri2 = "!ri2!";       // device: the time the last second interstitial was shown
inline constexpr const char* re = "!re!";         // device: the time the gift button was last used
inline constexpr const char* natad = "!natad!";   // device: "1" an interstitial has been shown
inline constexpr const char* tadstr = "!tadstr!"; // device: the test ad string of the test-ads mode
inline constexpr const char* ipad = "!ipad!";     // device: the device's address as the server saw it
inline constexpr const char* locdt = "!locdt!";   // device: the time the location question was last shown
inline constexpr const char* locint = "!locint!"; // device: the days until the location question comes again
inline constexpr const char* locreq = "!locreq!"; // device: 1 the location question was answered

// ---- Community, news and survey ----------------------------------------------------
inline constexpr const char* dbem = "!dbem!";                   // device: the community account's address
inline constexpr const char* dbid = "!dbid!";                   // device: the community user id
inline constexpr const char* dbnn = "!dbnn!";                   // device: the community nickname
inline constexpr const char* dbpw = "!dbpw!";                   // device: the community password
inline constexpr const char* dbtok = "!dbtok!";                 // device: the community sign-in token
inline constexpr const char* lastcommcount = "!lastcommcount!"; // device: the community count last seen
inline constexpr const char* libn = "!libn!";       // device: the id of the last calendar news taken
inline constexpr const char* subsc = "!subsc!";     // device: the newsletter address
inline constexpr const char* issubsc = "!issubsc!"; // device: "1" the newsletter is subscribed
inline constexpr const char* subday = "!subday!";   // device: the time the newsletter offer may come again
inline constexpr const char* subver = "!subver!";   // device: the newsletter version on the server
inline constexpr const char* lastsubver = "!lastsubver!"; // device: the newsletter version last read
inline constexpr const char* askedem = "!askedem!";       // device: "1" the backup address question was asked
inline constexpr const char* askedemt = "!askedemt!";     // device: the time it was asked
inline constexpr const char* mas = "!mas!";               // device: "1" the survey invitation was answered
inline constexpr const char* masdef = "!masdef!"; // device: the time the survey invitation was put off
inline constexpr const char* recmau = "!recmau!"; // device: the month of the last monthly analytics ping
inline constexpr const char* recdau = "!recdau!"; // device: the time of the last daily analytics ping

// ---- Keys with a number in them -------------------------------------------------------
// user: the colour scheme of the own theme ("!ic0!") and its ten parts ("!ic1!" .. "!ic10!").
inline std::string ic(std::string_view n) {
    return "!ic" + std::string(n) + "!";
}
inline std::string ic(int n) {
    return ic(std::to_string(n));
}
// user: the user's own name for symptom n ("!syn3!").
inline std::string syn(int n) {
    return "!syn" + std::to_string(n) + "!";
}
inline constexpr const char* syn_prefix = "!syn"; // the start of every symptom name key

} // namespace core::keys
