/*
 * The sign-up scene of the intelligent reminders (see derir_introduction.h).
 */
#include "reminders/derir_introduction.h"

#include "app/services.h"
#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/services.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "reminders/derir_manager.h"
#include "reminders/popup_frame.h"
#include "ui/kit.h"

namespace reminders {

using namespace platform;
using l10n::lg;

namespace {

// Lays out the sign-up page from top to bottom, passes the typed number to the partner layer and
// moves to the reminder settings once the sign-in succeeds. The phone field is a native control
// created without a parent group, so the scene holds it in m_phone and on_remove takes it down
// separately. The sign-in answer can come after the page has gone, which is why its callback looks
// at the view before acting. With a passcode set, suspending removes the page and resuming leads
// to the password scene or to a fresh page.
void send(const std::string& label, int dimension) {
    if (auto* ga = core::services().googleAnalytics)
        ga->logEvent({{"category", "Notifications"},
                      {"action", "action"},
                      {"label", label},
                      {"value", 0},
                      {"customDimension" + std::to_string(dimension), true}});
}

} // namespace

std::string DerirIntroductionScene::title() const {
    return lg("lg_int_remind");
}

std::string DerirIntroductionScene::title_icon() const {
    return ui::theme50_folder() + "reminders_icon_main_screen_small.png";
}

void DerirIntroductionScene::build(Group& view, const Json&) {
    const core::ThemeColours& th = core::theme();
    // A white page is drawn a little darker, so the field stands out.
    for (const ObjectPtr& child : view.children())
        if (child->name == "background" && th.listpageback.r == 255)
            child->setFillColor(235, th.listpageback.g - 20, th.listpageback.b - 20,
                                th.listpageback.a.value_or(255));
    const double us = ui::unstretch_scale();
    const double left = ui::min_vis_x(), w = ui::visible_width();
    const double cx = left + w / 2;
    // The softened alpha applies to this copy and not to the theme; the texts and the underline
    // share it.
    Rgba colour = ui::rgba(th.listcattext);
    colour.a = 190;

    // y is the top of the next free row. Each block adds its own height and a gap, so the order of
    // the blocks below is their order on the page.
    double y = 118;
    // The picture is 3:2 before the height correction: a visible width of 600 gives 228 by 152
    // times us.
    ImagePtr picture = Display::newImageRect(&view, "graphics/theme0/value_introduction_visual.png",
                                             Folder::Resource, w * 0.38, w * 0.38 * 2 / 3 * us);
    picture->x = cx;
    picture->y = y + picture->height() / 2;
    picture->name = "sign-up picture";
    y += picture->height() + 12;

    // y is captured by reference and grows by the measured height, so a translation that wraps
    // onto more lines pushes everything below it down.
    auto line = [&](const std::string& text, double size, bool bold, const char* name, double gap) {
        TextPtr t = add_text(view, text, left + w * 0.08, y, w * 0.84, size, colour, TextAlign::center, bold);
        t->name = name;
        y += t->height() + gap;
        return t;
    };
    line(lg("lg_meet_int_remind"), 36, true, "sign-up heading", 15);
    line(lg("lg_derir_intro_desc"), 24, false, "sign-up description", 15);
    line(lg("lg_derir_enter_tele"), 24, false, "sign-up prompt", 15);

    const double field_h = 80;
    // The field is placed by its left top corner: starting at cx - w * 0.4 with a width of w * 0.8
    // centres it.
    m_phone = native::newTextField(cx - w * 0.4, y, w * 0.8, field_h);
    m_phone->inputType = native::InputType::phone;
    m_phone->maxLength = ui::k_phone_length;
    m_phone->placeholder = "+1-234-567-890";
    m_phone->fontSize = 48;
    if (modern_look())
        m_phone->setTextColor(th.listcattext.r, th.listcattext.g, th.listcattext.b);
    m_phone->name = "phone number";
    y += field_h + 25;

    const double bh = 80;
    GroupPtr button = add_wide_button(view, lg("lg_enable_int_remind"), cx, y + bh / 2, w * 0.8, bh, 28,
                                      while_alive([this] { enable(); }), "sign-up enable");
    const std::string symbol = white_list_theme() ? "graphics/theme0/derir_symbol_black_small.png"
                                                  : "graphics/theme0/derir_symbol_white_small.png";
    // The mark belongs to the button's group but uses page coordinates. With w = 600 the button
    // ends at cx + 240 and the mark is centred at cx + 200, inside that edge.
    ImagePtr mark = Display::newImageRect(button.get(), symbol, Folder::Resource, 40, 40 * us);
    mark->x = cx + w * 0.4 - 40;
    mark->y = y + bh / 2;
    y += bh + 25;

    // Both texts are created at the left edge first, because their widths must be known before
    // they can be centred as a pair.
    TextPtr terms = add_text(view, lg("lg_derir_cont_tandc1"), left, y, 0, 22, colour);
    TextPtr link = add_text(view, lg("lg_derir_cont_tandc2"), left, y, 0, 22, colour, TextAlign::left, true);
    // The line and the link side by side, centred together; the link underlined.
    const double total = terms->width() + link->width();
    const bool rtl = l10n::mirrored_layout();
    // Example: widths 300 and 100 around cx = 320 give start = 120. The line then stands at 120
    // and the link at 420; mirrored, the link stands at 120 and the line at 220.
    const double start = cx - total / 2;
    terms->anchorX = link->anchorX = 0;
    terms->x = rtl ? start + link->width() : start;
    link->x = rtl ? start : start + terms->width();
    link->name = "sign-up terms";
    ShapePtr underline = Display::newRect(&view, link->x, y + link->height() + 1, link->width(), 2);
    underline->setFillColor(colour.r, colour.g, colour.b, colour.a);
    on_release(*link, while_alive([this] { open_terms(); }));
}

void DerirIntroductionScene::enable() {
    core::audiotap();
    // on_remove empties m_phone, so a late call ends here.
    if (!m_phone)
        return;
    const std::string number = m_phone->text();
    if (number.empty()) {
        native::showAlert(lg("lg_derir_no_telephone"), lg("lg_pw_tryagain"), {lg("lg_ok")});
        return;
    }
    // Sent before the answer is known, so it counts attempts and not successful sign-ins.
    send("EVENT_NAME_ENABLE_INTELLIGENT_REMINDERS_BUTTON_CLICKED_INTRO", 10);
    // The number goes to the partner service only; the app keeps no copy of it.
    derirManager().authenticate(number, while_alive([this](bool ok) {
                                    // A failed sign-in leaves the page and the typed number in
                                    // place for another try.
                                    if (!ok || !view())
                                        return;
                                    removeall();
                                    app::director().changeScene(core::scenes::derir_notification);
                                }));
}

void DerirIntroductionScene::open_terms() {
    core::audiotap();
    send("EVENT_NAME_T_AND_C_LINK_CLICKED", 5);
    native::openURL(partner_settings().site + "/privacy-policy/");
}

void DerirIntroductionScene::backBtnRelease() {
    gotoscene(core::scenes::pelun);
}

// Acts on the release of a key, so one press leaves the page once. Returning true marks the key as
// handled; in the simulator the "end" key serves as the back key.
bool DerirIntroductionScene::onKeyEvent(const Event& event) {
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    // The menu key means nothing here.
    if (key == "back" || (app::state().isSimulator && key == "end")) {
        gotoscene(core::scenes::pelun);
        return true;
    }
    return false;
}

void DerirIntroductionScene::onSystemEvent(const Event& event) {
    const std::string type = event.text("type");
    const bool passcode = !core::db_getvaluepref(0, core::keys::pw, "").empty();
    if (type == "applicationSuspend") {
        // Runs on each suspend, with or without a passcode.
        app::shell_host().dowhenappexit();
        if (passcode)
            removeall(app::RemoveReason::comefromsuspend);
        return;
    }
    // Without a passcode the page was not removed on suspend, so it stays as it is, including the
    // typed number.
    if (type != "applicationResume" || !passcode)
        return;
    remove_listeners();
    if (lock_takes_over(event)) {
        app::director().changeScene(core::scenes::getpassword);
        return;
    }
    // Built anew, with an empty field.
    app::director().changeScene(core::scenes::derir_introduction);
}

// Keyboard focus is given up before the field is removed. Clearing m_phone makes a second call
// harmless and stops enable from reading a removed field.
void DerirIntroductionScene::on_remove(app::RemoveReason) {
    if (m_phone) {
        if (native::keyboardFocus() == m_phone)
            native::setKeyboardFocus(nullptr);
        m_phone->removeSelf();
        m_phone.reset();
    }
}

} // namespace reminders
