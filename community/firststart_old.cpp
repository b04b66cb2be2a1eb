/*
 * The older first-start flow (see firststart_old.h).
 */
#include "community/firststart_old.h"

#include "community/hooks.h"
#include "core/keys.h"
#include "core/scenes.h"

#include "app/director.h"
#include "app/state.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "ui/kit.h"

#include <regex>

namespace community {

using namespace platform;

namespace {

// The panel's origin is its middle, so its content has x from -325 to 325 and y from -370 to 370.
// Buttons at k_panel_h / 2 - 90 lie at y 280 and, being 90 high, end 45 above the lower edge.
constexpr double k_panel_w = 650;
constexpr double k_panel_h = 740;

} // namespace

bool valid_backup_email(std::string_view text) {
    // Letters, digits and ".%+-" around an at sign, then a dot and a two to
    // four character ending, anywhere in the field.
    static const std::regex pattern("[A-Za-z0-9.%+-]+@[A-Za-z0-9.%+-]+\\.[A-Za-z0-9]{2,4}");
    return std::regex_search(text.begin(), text.end(), pattern);
}

// Counts bytes and looks at nothing else: 16 pass, 15 fail, and so does an empty field.
bool valid_backup_id(std::string_view text) {
    return text.size() >= 16;
}

// The panel is inserted and placed before the first step runs, since the steps add their content
// to m_panel without testing it and setautobackup reads its position.
void FirstStartOldScene::build(Group& view, const Json&) {
    const DisplayMetrics& m = Display::metrics();
    auto picture = Display::newImageRect(&view, "graphics/startscreen.png", Folder::Resource, m.contentWidth,
                                         m.contentHeight);
    picture->x = m.contentWidth / 2;
    picture->y = m.contentHeight / 2;
    picture->name = "start picture";

    m_panel = Display::newGroup();
    view.insert(m_panel);
    m_panel->x = ui::min_vis_x() + ui::visible_width() / 2;
    m_panel->y = ui::min_vis_y() + ui::visible_height() / 2;
    firstStartInfo();
}

// Leaves a bare frame for the next step. The text fields are created without a parent group, so
// emptying the panel would not take them along; they are removed by hand and their handles
// dropped. Without a panel, only the fields and the keyboard focus are dealt with.
void FirstStartOldScene::clear_panel() {
    if (m_email)
        m_email->removeSelf();
    if (m_id)
        m_id->removeSelf();
    m_email.reset();
    m_id.reset();
    native::setKeyboardFocus(nullptr);
    if (!m_panel)
        return;
    while (m_panel->numChildren() > 0)
        m_panel->child(m_panel->numChildren())->removeSelf();
    auto frame =
        Display::newRoundedRect(m_panel.get(), -k_panel_w / 2, -k_panel_h / 2, k_panel_w, k_panel_h, 30);
    frame->setFillColor(250, 250, 250, 0.95 * 255);
    frame->setStrokeColor(0, 0, 0);
    frame->strokeWidth = 3;
    frame->name = "panel";
}

TextPtr FirstStartOldScene::add_panel_text(const std::string& text, double y, double size) {
    TextOptions options;
    options.text = text;
    options.font = app::state().systemFontBold;
    options.fontSize = size * font_resize();
    options.width = k_panel_w * 0.94;
    // The same language number makes setautobackup lay out its labels from right to left.
    options.align = l10n::actlanguage_number() == 3 ? TextAlign::right : TextAlign::center;
    TextPtr label = Display::newText(m_panel.get(), options);
    label->setTextColor(0, 0, 0, 180);
    label->x = 0;
    label->y = y;
    return label;
}

// Returns a group with the label centred on the picture. The picture is 280 wide, so a pair at x
// -160 and 160 covers -300 to -20 and 20 to 300, leaving a gap of 40 inside the 650 wide panel.
GroupPtr FirstStartOldScene::add_panel_button(const std::string& image, const std::string& label, double x,
                                              double y, std::function<void()> action) {
    GroupPtr button = Display::newGroup();
    m_panel->insert(button);
    auto picture = Display::newImageRect(button.get(), image, Folder::Resource, 280, 90);
    picture->x = 0;
    picture->y = 0;
    TextOptions options;
    options.text = label;
    options.font = app::state().systemFontBold;
    options.fontSize = 34 * font_resize();
    TextPtr text = Display::newText(button.get(), options);
    text->setTextColor(0, 0, 0);
    text->x = 0;
    text->y = 0;
    button->x = x;
    button->y = y;
    button->name = label;
    button->addTouchListener([action = std::move(action)](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            action();
        return true;
    });
    return button;
}

void FirstStartOldScene::firstStartInfo() {
    m_step = Step::info;
    clear_panel();
    add_panel_text(l10n::lg("lg_welcinfo"), -80, 36);
    add_panel_button("graphics/theme0/bg_bt_white.png", l10n::lg("lg_ok"), 0, k_panel_h / 2 - 90,
                     [this] { info_ok(); });
}

void FirstStartOldScene::info_ok() {
    // The tap arrives inside the listener of a button that the next step removes with the rest of
    // the panel, so the change of step waits for a timer until that listener has returned.
    after(10, [this] {
        if (app::state().showfirststartextendedintro)
            wannahavebackup();
        else
            selectStartTheme();
    });
}

void FirstStartOldScene::wannahavebackup() {
    m_step = Step::wannahavebackup;
    clear_panel();
    // The own-server backup screen shows this shared text too.
    auto& texts = l10n::language_texts().texts;
    // Overwrites the entry in the shared language table, so the text stays changed after this
    // step; setautobackup puts another one in the same entry.
    texts["lg_bamy_info"] = "Do you wanna have an auto backup? (highly recommended)";
    add_panel_text(texts["lg_bamy_info"], -120, 36);
    const std::string button = core::theme().listbtn;
    add_panel_button(button, "OK", -160, k_panel_h / 2 - 90,
                     [this] { after(1, [this] { setautobackup(); }); });
    add_panel_button(button, l10n::lg("lg_badr_restore"), 160, k_panel_h / 2 - 90,
                     [this] { after(1, [this] { selectStartTheme(); }); });
}

void FirstStartOldScene::setautobackup() {
    m_step = Step::setautobackup;
    clear_panel();
    auto& texts = l10n::language_texts().texts;
    texts["lg_bamy_info"] = "Should u have an old backup already u can restore bellow";
    add_panel_text(texts["lg_bamy_info"], -280, 32);

    const bool rtl = l10n::actlanguage_number() == 3;
    const double field_w = k_panel_w * 0.8;
    // The fields take view coordinates, the labels those of the panel, hence the panel's position
    // is added here. With field_w at 520 a field starts 260 left of the panel's middle, in line
    // with a label at x -260.
    const double left = m_panel->x - field_w / 2;
    auto add_label = [&](const std::string& text, double y) {
        TextOptions options;
        options.text = text;
        options.font = app::state().systemFontBold;
        options.fontSize = 28 * font_resize();
        TextPtr label = Display::newText(m_panel.get(), options);
        label->setTextColor(0, 0, 0, 180);
        label->anchorX = rtl ? 1 : 0;
        label->x = rtl ? field_w / 2 : -field_w / 2;
        label->y = y;
    };
    add_label(l10n::lg("lg_email"), -190);
    m_email = native::newTextField(left, m_panel->y - 160, field_w, 70);
    m_email->fontSize = 48;
    m_email->inputType = native::InputType::email;
    m_email->maxLength = ui::k_address_length;
    m_email->setText(core::db_getvaluepref(0, core::keys::pelbem, ""));
    add_label(l10n::lg("lg_backupid"), -50);
    m_id = native::newTextField(left, m_panel->y - 20, field_w, 70);
    m_id->fontSize = 48;
    m_id->maxLength = ui::k_backup_id_length;
    std::string id = core::db_getvaluepref(0, core::keys::pelbid, "");
    // A new id is only shown here; it is stored once checkfielddata accepts it.
    if (id.empty())
        id = core::make_installation_id();
    m_id->setText(id);

    const std::string button = core::theme().listbtn;
    add_panel_button(button, "OK", -160, k_panel_h / 2 - 90, [this] { backup_ok(); });
    GroupPtr restore = add_panel_button(button, l10n::lg("lg_badr_restore"), 160, k_panel_h / 2 - 90,
                                        [this] { backup_restore(); });
    auto icon =
        Display::newImageRect(restore.get(), "graphics/theme0/backup_tomobile.png", Folder::Resource, 60, 60);
    icon->x = -110;
    icon->y = 0;
}

// The two tests are independent: a valid address is stored even when the id is too short, and two
// wrong fields raise two alerts. A failed write calls tell_not_saved but leaves the result true,
// so the flow goes on. A dropped field counts as empty and fails.
bool FirstStartOldScene::checkfielddata() {
    bool ok = true;
    const std::string email = m_email ? m_email->text() : std::string();
    if (valid_backup_email(email)) {
        native::setKeyboardFocus(nullptr);
        if (!core::db_insertpref(0, core::keys::pelbem, email))
            core::tell_not_saved();
    } else {
        native::showAlert(l10n::lg("lg_pwr_notvalid"), l10n::lg("lg_pw_tryagain"), {l10n::lg("lg_ok")});
        ok = false;
    }
    const std::string id = m_id ? m_id->text() : std::string();
    if (valid_backup_id(id)) {
        native::setKeyboardFocus(nullptr);
        if (!core::db_insertpref(0, core::keys::pelbid, id))
            core::tell_not_saved();
    } else {
        native::showAlert(l10n::lg("lg_pwr_bidshort"), l10n::lg("lg_pw_tryagain"), {l10n::lg("lg_ok")});
        ok = false;
    }
    return ok;
}

void FirstStartOldScene::backup_ok() {
    if (checkfielddata())
        after(1, [this] { selectStartTheme(); });
}

void FirstStartOldScene::backup_restore() {
    if (!checkfielddata())
        return;
    after(1, [this] {
        m_step = Step::restoring;
        clear_panel();
        // clear_panel has just drawn a new frame, so the panel itself goes too and the start
        // picture is left bare during the restore.
        if (m_panel)
            m_panel->removeSelf();
        m_panel.reset();
        core::backup_globals().errorjumppelun = 0;
        remove_listeners();
        // After a restore that finds nothing the core library stays on this
        // screen; the start picture then leads on to the theme step.
        if (view()) {
            auto shield = Display::newRect(view().get(), 0, 0, Display::metrics().contentWidth,
                                           Display::metrics().contentHeight);
            shield->isVisible = false;
            shield->isHitTestable = true;
            shield->name = "continue";
            shield->addTouchListener([this](const TouchEvent& e) {
                // selectStartTheme changes m_step, so only the first tap builds a panel; the
                // shield stays below it and ignores later taps. The panel has to be made anew
                // because the steps write into m_panel.
                if (e.phase == TouchPhase::ended && m_step == Step::restoring) {
                    m_panel = Display::newGroup();
                    view()->insert(m_panel);
                    m_panel->x = ui::min_vis_x() + ui::visible_width() / 2;
                    m_panel->y = ui::min_vis_y() + ui::visible_height() / 2;
                    selectStartTheme();
                }
                return true;
            });
        }
        // Called last, when the shield already stands, so that a restore that finds nothing still
        // leaves a way on.
        host().silent_forceload_restore();
    });
}

void FirstStartOldScene::selectStartTheme() {
    m_step = Step::theme;
    auto& prefs = core::prefs();
    // This branch needs no panel, which may still show the previous step: the theme is set in
    // memory and stored for the current user, and the flow leaves without a choice.
    if (core::globals().derirUIAvailable) {
        if (!core::db_insertpref(prefs.actuserid, core::keys::sNTA, "1"))
            core::tell_not_saved();
        prefs.acttheme = "50";
        if (!core::db_insertpref(prefs.actuserid, core::keys::th, "50"))
            core::tell_not_saved();
        leave_for_calendar();
        return;
    }
    clear_panel();
    add_panel_text(l10n::lg("lg_p_calthemes"), -310, 40);
    add_panel_text("More in Settings/Themes", -260, 28);
    // At an unstretch scale of 1 the pictures are 240 square: columns -270 to -30 and 30 to 270,
    // rows -180 to 60 and 80 to 320, all within the panel.
    const struct {
        const char* file;
        const char* theme;
        double x, y;
    } pictures[] = {{"graphics/theme_white.jpg", "16", -150, -60},
                    {"graphics/theme_black.jpg", "17", 150, -60},
                    {"graphics/theme_sunrise.jpg", "19", -150, 200},
                    {"graphics/theme_wood.jpg", "14", 150, 200}};
    for (const auto& p : pictures) {
        auto image =
            Display::newImageRect(m_panel.get(), p.file, Folder::Resource, 240, 240 * ui::unstretch_scale());
        image->x = p.x;
        image->y = p.y;
        image->name = std::string("theme ") + p.theme;
        const std::string theme = p.theme;
        image->addTouchListener([this, theme](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                selectThemeGo(theme);
            return true;
        });
    }
}

// The theme is set in memory before it is stored, so a failed write leaves the choice in memory
// and does not stop the way to the calendar. Analytics may be absent, hence the null test.
void FirstStartOldScene::selectThemeGo(const std::string& theme) {
    auto& prefs = core::prefs();
    prefs.acttheme = theme;
    if (auto* analytics = core::services().googleAnalytics)
        analytics->logEvent(
            {{"category", "Theme"}, {"label", "InitialTheme"}, {"action", theme}, {"value", theme}});
    if (!core::db_insertpref(prefs.actuserid, core::keys::th, theme))
        core::tell_not_saved();
    leave_for_calendar();
}

void FirstStartOldScene::leave_for_calendar() {
    m_step = Step::left;
    // The call can come from a touch listener of this screen, such as that of a theme picture, so
    // the teardown waits for a timer as in info_ok.
    after(10, [this] {
        removeall();
        app::director().changeScene(core::scenes::pelun);
    });
}

void FirstStartOldScene::on_remove(app::RemoveReason) {
    // As in clear_panel, the fields need removing by hand. They exist only during the
    // setautobackup step, so the handles are empty when the screen is left from another one.
    if (m_email)
        m_email->removeSelf();
    if (m_id)
        m_id->removeSelf();
    m_email.reset();
    m_id.reset();
    native::setKeyboardFocus(nullptr);
}

} // namespace community
