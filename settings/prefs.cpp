/*
 * The settings hub (see prefs.h): its rows and their values, the list, and
 * what a tap, the back controls and a resume do.
 */
#include "settings/prefs.h"

#include "ads/globals.h"
#include "app/buildconfig.h"
#include "app/services.h"
#include "app/state.h"
#include "core/backup_transport.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/partner_reminders.h"
#include "core/prefs.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "settings/listrows.h"
#include "settings/look.h"
#include "ui/kit.h"
#include "ui/links.h"
#include "ui/tableview.h"

#include <algorithm>
#include <cmath>

namespace settings {

using namespace platform;
using l10n::lg;

namespace {

// The two user names that switch the research row on, with the value each
// gives the research switch.
constexpr const char* k_research_name = "Vostelink Hamuro";
constexpr const char* k_research_name2 = "Vostelink Hamuro2";

// The leftovers of an e-mail backup, removed whenever the hub is built.
constexpr const char* k_email_backup_files[] = {"pelunbackup_email.txt", "pelunbackup_email.pel"};

std::string days(long long n) {
    return core::numbersToLang(n) + " " + core::lgformat(lg("lg_p_days"), n);
}

// The length comes from core::prefs() in both modes; automatic mode only adds its label behind the
// number.
std::string cycle_subtitle(const std::string& automatic) {
    std::string text = days(core::prefs().cyclelength);
    if (automatic == "1")
        text += "   " + lg("lg_p_autocalc");
    return text;
}

std::string period_subtitle(const std::string& automatic) {
    std::string text = days(core::prefs().periodlength);
    if (automatic == "1")
        text += "   " + lg("lg_p_autocalc");
    return text;
}

// Shows the stored distance less one, so "15" reads as 14 days. For half the cycle the number is
// worked out from the cycle length: 28 gives 14, and 29 gives 14.5, which is rounded up to 15. The
// test for an empty result has to come first, since the later ones read the number.
std::string luteal_subtitle() {
    const core::Prefs& p = core::prefs();
    const auto stored = core::to_number(p.luteallength);
    // A stored "4", and a value that is no number, stand for half the cycle,
    // as the predictions read them.
    if (!stored || *stored == 4 || !std::isfinite(*stored))
        return lg("lg_p_halfcycle") + " " + days(core::round_half_up(p.cyclelength / 2.0));
    return days(core::round_half_up(*stored - 1));
}

std::string units_subtitle(const std::string& temperature, const std::string& weight) {
    const std::string t = temperature == "1" ? lg("lg_p_celcius") : lg("lg_p_fahrenheit");
    const std::string w =
        weight == "1" ? lg("lg_p_kilogram") : (weight == "0" ? lg("lg_p_pounds") : lg("lg_p_stone"));
    return t + " / " + w;
}

std::string ring_subtitle(const std::string& ring) {
    if (ring == "0")
        return "---";
    const core::Prefs& p = core::prefs();
    return lg("lg_p_nuvaring2") + "  (" + core::numbersToLang(p.nuvaring_out) + "/" +
           core::numbersToLang(p.nuvaring_in) + ")";
}

// A theme setting that is no number counts as 0, and a fraction is cut off. The result picks the
// theme's name from the option list in read_rows().
int theme_number() {
    return static_cast<int>(core::to_number(core::prefs().acttheme).value_or(0));
}

} // namespace

std::string PrefsScene::title() const {
    return lg("lg_p_preferences");
}

std::string PrefsScene::title_icon() const {
    return ui::theme50_folder() + "preferences.png";
}

std::string PrefsScene::back_image() const {
    return core::theme().listcalbtn;
}

// Ids are positions counted from 1, so the first row gets 1. choose_row() finds a row by this id,
// so every row has to be added through here to keep the ids distinct.
void PrefsScene::add_row(Row row) {
    row.id = static_cast<int>(m_data.size()) + 1;
    m_data.push_back(std::move(row));
}

// Gives the first row with exactly this title, or null when there is none. The pointer leads into
// m_data, so it must not be kept across the next read_rows(), which clears the rows.
const PrefsScene::Row* PrefsScene::row_titled(const std::string& title) const {
    auto it = std::find_if(m_data.begin(), m_data.end(), [&](const Row& r) { return r.title == title; });
    return it == m_data.end() ? nullptr : &*it;
}

// Builds the rows afresh, in the order they have within their categories. Several subtitles come
// from core::prefs(), so the preferences of the active user must be loaded before this runs, as
// build() does.
void PrefsScene::read_rows() {
    m_data.clear();
    const app::RunState& s = app::state();
    const core::Prefs& p = core::prefs();
    const std::string& user = p.actuserid;
    const auto& lists = l10n::option_lists();

    const std::string cycle_auto = core::db_getvaluepref(user, core::keys::ca, "1");
    const std::string period_auto = core::db_getvaluepref(user, core::keys::pa, "1");
    const std::string temperature = core::db_getvaluepref(user, core::keys::te, "0");
    const std::string weight = core::db_getvaluepref(user, core::keys::we, "0");
    const std::string ring = core::db_getvaluepref(user, core::keys::nro, "0");
    // The passcode is read under user 0 and not under the active user, so the same one applies
    // whoever is active.
    const std::string passcode = core::db_getvaluepref(0, core::keys::pw, "");

    // A row leads either to a scene or to a page; the page comes last with a default, so that
    // scene rows can leave it out. Rows with special flags are changed through m_data.back() right
    // after the call, before another row is added.
    auto row = [this](std::string category, std::string title, std::string subtitle, std::string image,
                      std::string scene, Page page = Page::none) {
        Row r;
        r.category = std::move(category);
        r.title = std::move(title);
        r.subtitle = std::move(subtitle);
        r.image = std::move(image);
        r.scene = std::move(scene);
        r.page = page;
        add_row(std::move(r));
    };
    auto icon = [](const char* file) { return image_folder() + file; };

    const std::string multiuser = lg("lg_p_multiuser");
    const std::string general = lg("lg_p_general");
    const std::string comm = lg("lg_p_comm");
    const std::string lengths = lg("lg_p_customlength");
    const std::string protection = lg("lg_p_protection");
    const std::string backup = lg("lg_p_backup");
    const std::string appearance = lg("lg_p_customappe");
    const std::string security = lg("lg_p_security");
    const std::string info = lg("lg_p_info");
    const std::string legal = lg("lg_legal");
    // Rows and order are matched by the translated heading itself, so both have to use the same
    // strings. A category may stay in the order although its rows are left out, as the
    // notification row is when osxapp is 1.
    m_order = {multiuser, general, comm, lengths, protection, backup, appearance, security, info, legal};

    row(multiuser, lg("lg_p_usermanagement"), core::db_getusername(user),
        icon("list_pref_usermanagement.png"), core::scenes::usermanagement);

    row(general, lg("lg_p_genonoff"), lg("lg_p_genonoff2"),
        look_image("list_pref_onoff.png", "switch_off_hollow.png"), core::scenes::audio_predictions);
    row(general, lg("lg_p_language"), l10n::option_entry(lists.myLangs, l10n::actlanguage_number()),
        icon("list_worldcube.png"), core::scenes::chooselang);
    row(general, lg("lg_prefs_showhide"), lg("lg_prefs_showhide2"),
        look_image("list_pref_onoff.png", "switch_off_hollow.png"), core::scenes::hidefeatures);
    row(general, lg("lg_optuserdata"), lg("lg_optuserdata2"), icon("list_pref_feedback.png"),
        core::scenes::userdata);
    if (s.showcssads) {
        row(general, "test for css", "test for CSS", icon("list_facebook.png"), core::scenes::pelun);
        m_data.back().web_row = true;
        m_data.back().tinted = false;
    }

    if (s.osxapp != 1) {
        const bool live = core::derirManager().getIsLive();
        // The subtitle states whether the active user has any reminder kind
        // switched on ("!nf!" holds one digit per kind, "0" or nothing when
        // none is), so that it never says "on" or "off" against the facts.
        const std::string kinds = core::db_getvaluepref(user, core::keys::nf, "0");
        // One digit other than 0 is enough: "0000" gives false and "0200" gives true. An empty
        // value gives false too.
        const bool any_on = kinds.find_first_of("123456789") != std::string::npos;
        row(comm, lg("lg_p_notification"), lg(any_on ? "lg_p_notification3" : "lg_p_notification2"),
            live ? std::string("graphics/theme0/notification_icon_90.png") : icon("list_pref_badge_des.png"),
            core::scenes::derir_notification);
        // The live picture keeps its own colours; only the other icon is tinted by build_row().
        m_data.back().tinted = !live;
    }

    row(lengths, lg("lg_p_cyclelengh"), cycle_subtitle(cycle_auto), icon("list_pref_cyclelength.png"),
        core::scenes::cyclelength);
    row(lengths, lg("lg_p_periodlength"), period_subtitle(period_auto), icon("list_pref_periodlength.png"),
        core::scenes::periodlength);
    row(lengths, lg("lg_p_luteallength"), luteal_subtitle(), icon("list_pref_lutiallength.png"),
        core::scenes::luthial);

    row(protection, lg("lg_p_nuvaring"), ring_subtitle(ring),
        look_image("list_nuvaring.png", "nuvaring_in.png"), core::scenes::nuvaring);

    row(backup, lg("lg_p_backuppelun"), lg("lg_p_backuppelun2"), icon("list_pref_backup.png"),
        core::scenes::backup_pelun);
    row(backup, lg("lg_p_otherbackup"), lg("lg_p_otherbackup2"), icon("list_pref_backup.png"),
        core::scenes::backup_others);

    row(appearance, lg("lg_p_dayofweek"), core::getdayweek(p.startwkday), icon("list_pref_startdayweek.png"),
        core::scenes::startdayweek);
    row(appearance, lg("lg_p_measures"), units_subtitle(temperature, weight), icon("list_pref_measures.png"),
        core::scenes::measures);
    row(appearance, lg("lg_p_calthemes"), l10n::option_entry(lists.myThemes, theme_number()),
        icon("list_pref_colors.png"), core::scenes::themes);

    // The mask has a fixed length, so the row shows that a passcode is set but not how long it is.
    row(security, lg("lg_p_password"), passcode.empty() ? lg("lg_p_nopw") : std::string("*****"),
        icon("list_pref_password.png"), core::scenes::password);
    row(security, lg("lg_p_reset"), lg("lg_p_reset2"), icon("list_pref_reset.png"), core::scenes::reset);

    row(info, lg("lg_p_about"), lg("lg_p_about2"), icon("list_pref_about.png"), core::scenes::about);
    row(info, lg("lg_p_faq"), lg("lg_p_faq2"), icon("list_pref_feedback.png"), core::scenes::faq);
    row(info, lg("lg_p_feedback"), lg("lg_p_feedback2"), icon("list_pref_feedback.png"),
        core::scenes::feedback);
    // The scene stays empty because choose_row() looks at the page first and returns before it
    // would use the scene.
    row(info, lg("lg_p_vote"), lg("lg_p_vote2"), icon("list_pref_voteapp.png"), "", Page::rating);
    if (s.showprefuserstat)
        row(info, lg("lg_p_stats"), lg("lg_p_stats2"), icon("list_shareanonym.png"),
            core::scenes::sharestats);
    // build() may have set this value from the user name just before, so the row depends on that
    // step coming ahead of read_rows(). Any value but "0" shows the row.
    if (ads::globals().showcambridgeresearch != "0")
        row(info, lg("lg_sharecambridge"), lg("lg_sharecambridge5"), icon("list_cambridge.png"),
            core::scenes::sharestats_cambridgenew);
    if (s.testads)
        row(info, "testads", "testads", icon("list_pref_feedback.png"), core::scenes::settestadstring);
    row(info, lg("lg_likefacebook"), lg("lg_likefacebook2"), icon("list_facebook.png"),
        core::scenes::facebook);
    // The social network's thumb keeps its own colour.
    m_data.back().tinted = false;
    row(info, lg("lg_subscribe_title"), "", icon("list_pref_about.png"), core::scenes::subscribe);

    row(legal, lg("lg_privacyPolicy"), lg("lg_privacyPolicy2"), icon("list_pref_about.png"), "",
        Page::privacy);
    row(legal, lg("lg_terms_service"), "", icon("list_pref_about.png"), "", Page::terms);
    row(legal, lg("lg_transparency_doc"), "", icon("list_pref_about.png"), "", Page::transparency);
    row(legal, lg("lg_privacy_settings"), "", icon("list_pref_about.png"), core::scenes::privacy_settings);
}

// The order of the steps matters: the active user is found first, the user's name then decides the
// research switch, and the preferences are loaded before read_rows() turns them into rows. The
// list comes after that, since it is made from those rows.
void PrefsScene::build(Group& view, const Json&) {
    native::setActivityIndicator(native::Indicator::off);
    core::Prefs& p = core::prefs();
    p.actuserid = core::db_getactualuserid();
    const std::string name = core::db_getusername(p.actuserid);
    // The hidden research switch; any other name leaves the value of the
    // server configuration.
    if (name == k_research_name)
        ads::globals().showcambridgeresearch = "1";
    else if (name == k_research_name2)
        ads::globals().showcambridgeresearch = "2";
    core::loadbasicprefs();
    ui::kit().font_resize = font_resize();
    for (const char* file : k_email_backup_files)
        if (core::fileexists(file))
            (void)remove_file(file, Folder::Documents); // a leftover stays until the next build of the hub

    read_rows();

    // The list works on records and not on Row objects. The keys written here are the ones
    // build_row() reads, so a renamed key has to change in both places. Scene and page are left
    // out, because choose_row() looks them up in m_data by the id.
    std::vector<Json> data;
    for (const Row& r : m_data)
        data.push_back({{"title", r.title},
                        {"subtitle", r.subtitle},
                        {"image", r.image},
                        {"moreimg", r.moreimg},
                        {"category", r.category},
                        {"imageW", r.imageW},
                        {"imageH", r.imageH},
                        {"web", r.web_row},
                        {"tinted", r.tinted},
                        {"id", r.id}});
    // Both callbacks hold this scene, so the list must not outlive it; on_remove() cleans the list
    // up and drops it.
    m_list = add_settings_list(
        view, std::move(data), &m_order, [this](const TouchEvent& e) { return listButtonRelease(e); },
        [this](const Json& row) { return build_row(row); });
    if (m_list && m_list->group()) {
        // The list returns to its old place only if a row was chosen less than 30 seconds ago. A
        // row chosen at second 1000 still counts at 1029, but from 1030 on the list opens at its
        // usual start. Without a saved time nothing is restored.
        const auto& kept = app::state().myPrefListScrollToTime;
        if (kept && core::now_seconds() - *kept < 30)
            m_list->setYPos(app::state().myPrefListScrollTo);
    }
    add_banner_strip(view);
}

// Draws one record into a group of its own, which the list takes over. The order of the steps
// counts: the subtitle takes its x from the title, and the title's final size can be found only
// once the subtitle stands below it.
ObjectPtr PrefsScene::build_row(const Json& row) {
    const bool look50 = modern();
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    GroupPtr group = Display::newGroup();

    if (row.value("web", false)) {
        // The test row shows a page of the app's server in place of its texts.
        auto web = native::newWebView(ui::min_vis_x(), 0, 768, 150);
        if (web) {
            web->request(network::server_base_url() + "/info/");
            web->name = "test page";
            // The web view is remembered so that on_remove() can remove it itself, ahead of the
            // list's own clean-up.
            m_web_views.push_back(web);
        }
        return group;
    }

    double iw = 60, ih = 60;
    if (look50) {
        iw = row.value("imageW", 60.0);
        ih = row.value("imageH", 60.0);
        const double longer = std::max(iw, ih);
        // Scales the icon so that its longer side is 60 and its proportions stay: 120 by 80
        // becomes 60 by 40. The test avoids a division by zero when both sides are 0.
        if (longer > 0) {
            iw = iw * 60 / longer;
            ih = ih * 60 / longer;
        }
    }
    ImagePtr icon =
        Display::newImageRect(group.get(), row.value("image", std::string()), Folder::Resource, iw, ih);
    if (icon) {
        icon->x = rtl ? w - 70 : 70;
        icon->y = 50;
        if (look50 && row.value("tinted", true))
            ui::fill_with(*icon, ui::derir().listItemOff);
        icon->name = "icon";
    }
    const Rgba colour = list_text_colour();
    // A long title (a translation) is made smaller so that it stays clear
    // of the row's arrow.
    TextPtr title = add_row_title(*group, row.value("title", std::string()), 32 * font_resize(), w - 200,
                                  TitleFit::scale, 130, 32);

    TextOptions o;
    o.text = row.value("subtitle", std::string());
    o.font = app::state().systemFont;
    o.fontSize = 24 * font_resize();
    TextPtr sub = Display::newText(group.get(), o);
    sub->setTextColor(colour.r, colour.g, colour.b, colour.a * 0.8);
    shorten_to_fit(*sub, w - 200);
    // In a mirrored layout the text hangs on its right edge, so that it grows to the left from the
    // same x as the title.
    sub->anchorX = rtl ? 1 : 0;
    sub->x = title->x;
    sub->y = 68;
    sub->name = "subtitle";
    // In the classic looks the title's glyphs would reach down into the
    // subtitle's by a few units: the title then shrinks a little around its
    // centre until they are apart. Neither moves, so that the row keeps its
    // height and the list its places. A probe with descenders sets the
    // factor, so that every row's title keeps one size.
    TextPtr probe = add_row_title(*group, "Agjpqy", 32 * font_resize(), w - 200, TitleFit::scale, 130, 32);
    const double full = probe->size();
    // Each step takes 2 percent off, and 20 steps leave about two thirds of the size (0.98 to the
    // power of 20 is 0.67). The bound ends the loop even if the gap never reaches 2.
    for (int step = 0; step < 20 && ui::text_gap(*probe, *sub) < 2; ++step)
        probe->setSize(probe->size() * 0.98);
    // The title takes over the probe's ratio and not its size, since it may already have been made
    // smaller to fit its width. If the probe went from 32 to 30.73 in two steps, a title of 24
    // becomes about 23.05.
    if (probe->size() < full)
        title->setSize(title->size() * probe->size() / full);
    // The probe stands in the row's group only to be measured and would otherwise be drawn over
    // the title.
    probe->removeSelf();
    // Scripts whose glyphs reach lower than the probe's (Arabic) shrink on.
    for (int step = 0; step < 20 && ui::text_gap(*title, *sub) < 2; ++step)
        title->setSize(title->size() * 0.98);

    // The white arrow takes the text colour, so that it shows on the light
    // rows of the white list style.
    if (!look50 && row.value("moreimg", 0) == 1)
        add_more_arrow(*group, colour, 0.5, 50);
    return group;
}

void PrefsScene::title_tapped() {
    if (m_list)
        m_list->scrollTo(m_list->top);
}

// A release that belongs to no row is reported as not handled. Otherwise the row's id is all that
// is passed on, so choose_row() works without a touch event.
bool PrefsScene::listButtonRelease(const TouchEvent& event) {
    const std::optional<int> id = ui::tableView::released_row_id(event);
    if (!id)
        return false;
    choose_row(*id);
    return true;
}

// An id that no row has does nothing and leaves the saved scroll position as it was.
void PrefsScene::choose_row(int id) {
    auto row = std::find_if(m_data.begin(), m_data.end(), [&](const Row& r) { return r.id == id; });
    if (row == m_data.end())
        return;
    app::RunState& s = app::state();
    // Place and time are saved before the branch below, so they are kept for pages as well as for
    // scenes. build() uses the two together when the hub is made again.
    if (m_list)
        s.myPrefListScrollTo = m_list->getyVal();
    s.myPrefListScrollToTime = core::now_seconds();
    if (row->page != Page::none) {
        // The page opens in the system's browser; the hub stays.
        ui::open_link(page_url(row->page, core::now_seconds()));
        return;
    }
    core::audiotap();
    gotoscene(row->scene);
}

// Pages other than the rating go through one redirect address and differ only in its number. The
// rating opens the store directly on Android; elsewhere the address carries the time in whole
// seconds, so 1000.9 is sent as 1000. Page::none gives an empty text, and choose_row() does not
// ask for it.
std::string PrefsScene::page_url(Page page, double now) {
    const std::string redirect = network::server_base_url() + "/!extras/redirectforpelun.php";
    switch (page) {
    case Page::rating:
        if (app::state().whatplatform == "Android")
            return std::string("market://details?id=") + app::build::package_identifier;
        return redirect + "?rd=1&a=" + core::number_text(static_cast<long long>(std::floor(now)));
    case Page::privacy:
        return redirect + "?rd=21";
    case Page::terms:
        return redirect + "?rd=22";
    case Page::transparency:
        return redirect + "?rd=20";
    case Page::none:
        break;
    }
    return {};
}

// The scene's content is taken down before the change is requested. The classic looks slide the
// main screen in from the left, while the modern look changes without an effect.
void PrefsScene::backBtnRelease() {
    core::audiotap();
    const bool look50 = modern();
    removeall();
    app::SceneChange change;
    change.scene = core::scenes::pelun;
    change.effect = look50 ? app::SceneEffect::none : app::SceneEffect::moveFromLeft;
    app::change_scene_soon(change);
}

void PrefsScene::onSystemEvent(const Event& event) {
    const std::string type = event.text("type");
    if (type == "applicationSuspend") {
        // The indicator is switched on only while admobad_loading is 0. The resume branch and
        // build() switch it off again.
        if (app::state().admobad_loading == 0)
            native::setActivityIndicator(native::Indicator::on);
        app::shell_host().dowhenappexit();
        return;
    }
    if (type != "applicationResume")
        return;
    // The hub is built anew after every resume, so that it shows what a
    // restore or the time away changed.
    removeall();
    // The core library's one rule for every screen: no restore while the last
    // change may not have reached the server.
    if (core::restore_on_resume([] { app::shell_host().loadautobackup(); }) == core::ResumeRestore::started)
        return;
    native::setActivityIndicator(native::Indicator::off);
    // The passcode screen goes first when it is due; otherwise the hub changes to itself, which
    // runs build() and reads the rows again.
    app::change_scene_soon(app::shell_host().shouldShowPasswordScreen(scene_name())
                               ? core::scenes::getpassword
                               : core::scenes::prefs);
}

// The web views are removed one by one before the list is cleaned up, and both members are
// emptied, so that a further call finds nothing to remove. With noclean everything stays in place,
// including the pointers to it.
void PrefsScene::on_remove(app::RemoveReason reason) {
    // A removal that keeps the view keeps the list on it too.
    if (reason == app::RemoveReason::noclean)
        return;
    for (const auto& web : m_web_views)
        if (web)
            web->removeSelf();
    m_web_views.clear();
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace settings
