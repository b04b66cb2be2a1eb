/*
 * The scene names: the names under which the screens are registered with the
 * director and by which every change of screen asks for one, each named once.
 * A constant is called after its scene without the leading "pelun-" and with
 * "_" for "-" and " " (`chday` for "pelun-chday", `chday_copy` for
 * "pelun-chday copy"), so it also names the screen's file (`day/chday.cpp`).
 * The texts stay as they are: the server's links, the scenario scripts and the
 * analytics reports name screens by them.
 */
#pragma once

namespace core::scenes {

// ---- ads/ -------------------------------------------------------------------
inline constexpr const char* adphp_full = "pelun-adphp-full";       // the server's full-screen ad page
inline constexpr const char* applovin_full = "pelun-applovin-full"; // the second network's full-screen ad
inline constexpr const char* fullscreenad = "pelun-fullscreenad";   // the full-screen ad

// ---- backup/screens/ ----------------------------------------------------------------
inline constexpr const char* backup_choose = "pelun-backup-choose";   // the choice of backup kind
inline constexpr const char* backup_dropbox = "pelun-backup-dropbox"; // the file service backup
inline constexpr const char* backup_dropbox_photos =
    "pelun-backup-dropbox-photos"; // the file service's photo backup
inline constexpr const char* backup_dropbox_selectfile =
    "pelun-backup-dropbox-selectfile";                                  // the file service's backup file list
inline constexpr const char* dropbox_setsync = "pelun-dropbox-setsync"; // the file service's sync setting
inline constexpr const char* backup_dropbox_disabled =
    "pelun-backup-dropbox-disabled"; // the file service screens while its client is missing
inline constexpr const char* backup_other_selectfile =
    "pelun-backup-other-selectfile";                                // the choice of a backup file to restore
inline constexpr const char* backup_others = "pelun-backup-others"; // the other backup ways
inline constexpr const char* backup_pelun = "pelun-backup-pelun";   // the backup on the app's server
inline constexpr const char* backup_setsync =
    "pelun-backup-setsync";                                         // the automatic backup and sync settings
inline constexpr const char* backup_wifi = "pelun-backup-wifi";     // the backup over the local network
inline constexpr const char* backupadvisor = "pelun-backupadvisor"; // the backup advice
inline constexpr const char* subscribe = "pelun-subscribe";         // the newsletter sign-up

// ---- calendar/ --------------------------------------------------------------
inline constexpr const char* pelun = "pelun";               // the month calendar, the home screen
inline constexpr const char* landscape = "pelun-landscape"; // the year overview on a turned device

// ---- community/ -------------------------------------------------------------
inline constexpr const char* about = "pelun-about";                   // about the app
inline constexpr const char* blog = "pelun-blog";                     // the blog web page
inline constexpr const char* community = "pelun-community";           // the community
inline constexpr const char* facebook = "pelun-facebook";             // the social page
inline constexpr const char* faq = "pelun-faq";                       // the questions and answers
inline constexpr const char* feedback = "pelun-feedback";             // the feedback form
inline constexpr const char* firststart = "pelun-firststart";         // the first start
inline constexpr const char* firststart_old = "pelun-firststart_old"; // the older first start
inline constexpr const char* helpscreen = "pelun-helpscreen";         // the help
inline constexpr const char* homepage = "pelun-homepage";             // the product's web page
inline constexpr const char* infobarlink = "pelun-infobarlink"; // a link from the calendar's information bar
inline constexpr const char* login = "pelun-login";             // the community sign-in
inline constexpr const char* nutrition = "pelun-nutrition";     // the nutrition page
inline constexpr const char* partneremail = "pelun-partneremail"; // the calendar mail to a partner
inline constexpr const char* partneremail_copy =
    "pelun-partneremail copy";                          // an older partner mail screen that no screen opens
inline constexpr const char* twitter = "pelun-twitter"; // the community web site
inline constexpr const char* welcome = "pelun-welcome"; // the welcome page

// ---- day/ -------------------------------------------------------------------
inline constexpr const char* bflow = "pelun-bflow";   // the bleeding strength editor
inline constexpr const char* cervix = "pelun-cervix"; // the cervix editor
inline constexpr const char* changesymptomname =
    "pelun-changesymptomname";                      // the editor of a symptom's own name
inline constexpr const char* chday = "pelun-chday"; // the day screen: everything recorded for one day
inline constexpr const char* chday_copy = "pelun-chday copy"; // an older day screen that no screen opens
inline constexpr const char* mood = "pelun-mood";             // the mood editor
inline constexpr const char* mucus = "pelun-mucus";           // the cervical mucus editor
inline constexpr const char* multisex = "pelun-multisex";     // the intercourse list
inline constexpr const char* multisex_edit = "pelun-multisex-edit"; // the intercourse entry editor
inline constexpr const char* note = "pelun-note";                   // the note editor
inline constexpr const char* photo = "pelun-photo";                 // the day's photo
inline constexpr const char* showpregweek = "pelun-showpregweek";   // the pregnancy week
inline constexpr const char* symptoms = "pelun-symptoms";           // the symptoms editor
inline constexpr const char* temp = "pelun-temp";                   // the temperature editor
inline constexpr const char* temp_pw = "pelun-temp-pw"; // the older temperature picker, which no screen opens
inline constexpr const char* weight = "pelun-weight";   // the weight editor

// ---- l10n/ ------------------------------------------------------------------
inline constexpr const char* chooselang = "pelun-chooselang"; // the language choice
inline constexpr const char* translate = "pelun-translate";   // the translation help

// ---- legacy/ ----------------------------------------------------------------
inline constexpr const char* pelunv1 = "pelunv1"; // the first older month calendar
inline constexpr const char* pelunv2 = "pelunv2"; // the second older month calendar

// ---- reminders/ -------------------------------------------------------------
inline constexpr const char* derir_introduction = "derir-introduction"; // the partner reminders' introduction
inline constexpr const char* derir_notification = "derir-notification"; // the partner reminders' settings
inline constexpr const char* notification_badge = "pelun-notification-badge"; // the app icon's badge setting
inline constexpr const char* notification_setdays = "pelun-notification-setdays"; // the reminder days setting
inline constexpr const char* notification_settime = "pelun-notification-settime"; // the reminder time setting
inline constexpr const char* notification_type = "pelun-notification-type";       // the reminder kinds
inline constexpr const char* nuvaring = "pelun-nuvaring"; // the contraceptive ring schedule

// ---- settings/ --------------------------------------------------------------
inline constexpr const char* audio_predictions =
    "pelun-audio-predictions";                                    // the sound and prediction switches
inline constexpr const char* colorparts = "pelun-colorparts";     // the own theme's colour parts
inline constexpr const char* colorpicker = "pelun-colorpicker";   // the colour picker
inline constexpr const char* cyclelength = "pelun-cyclelength";   // the cycle length setting
inline constexpr const char* hidefeatures = "pelun-hidefeatures"; // the choice of hidden day editors
inline constexpr const char* luthial = "pelun-luthial";           // the luteal phase setting
inline constexpr const char* measures = "pelun-measures";         // the units of measure
inline constexpr const char* measures_copy =
    "pelun-measures copy"; // an older units screen that no screen opens
inline constexpr const char* periodlength = "pelun-periodlength";       // the period length setting
inline constexpr const char* prefs = "pelun-prefs";                     // the settings list
inline constexpr const char* reset = "pelun-reset";                     // the reset of the diary
inline constexpr const char* settestadstring = "pelun-settestadstring"; // the test ad string
inline constexpr const char* startdayweek = "pelun-startdayweek";       // the first day of the week
inline constexpr const char* themes = "pelun-themes";                   // the themes
inline constexpr const char* themes_download = "pelun-themes-download"; // the theme download
inline constexpr const char* themes_upload = "pelun-themes-upload";     // the theme upload

// ---- stats/ -----------------------------------------------------------------
inline constexpr const char* stat_list = "pelun-stat-list";               // the history list
inline constexpr const char* stat_list_select = "pelun-stat-list-select"; // the history list's filter
inline constexpr const char* stat_list_time = "pelun-stat-list-time";     // the history list's time span
inline constexpr const char* stat_listcyclelength = "pelun-stat-listcyclelength"; // the cycle lengths
inline constexpr const char* stat_temp = "pelun-stat-temp";                       // the temperature chart
inline constexpr const char* stat_weight = "pelun-stat-weight";                   // the weight chart

// ---- users/ -----------------------------------------------------------------
inline constexpr const char* getpassword = "pelun-getpassword";           // the passcode lock
inline constexpr const char* password = "pelun-password";                 // the passcode setting
inline constexpr const char* privacy_settings = "pelun-privacy-settings"; // the privacy settings
inline constexpr const char* pwemail = "pelun-pwemail";                   // the passcode's recovery address
inline constexpr const char* sharestats = "pelun-sharestats";             // sharing the statistics
inline constexpr const char* sharestats_cambridgenew =
    "pelun-sharestats-cambridgenew";                                  // the research partner's page
inline constexpr const char* userdata = "pelun-userdata";             // the user data form
inline constexpr const char* usermanagement = "pelun-usermanagement"; // the users
inline constexpr const char* username = "pelun-username";             // a user's name

} // namespace core::scenes
