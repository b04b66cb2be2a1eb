/*
 * The test ad string screen (see settestadstring.h).
 */
#include "settings/settestadstring.h"

#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/text.h"
#include "platform/native/native.h"
#include "ui/button.h"
#include "ui/kit.h"

namespace settings {

using namespace platform;

namespace {

// The help under the button: the older eight-field form of the record.
const char* const k_help[] = {
    "0*90*10*2880*0*1*aa*bb",
    "aa*bb*cc*dd*ee*ff*gg*hh",
    "",
    "aa = banner:",
    "0:inmobi 1:innera 2:revmob 3:inmobi2 4:applovin 5:admob",
    "",
    "bb = ad interval  (eg. 90 Secs)",
    "cc = interval for FREE APPS apperance (10 = all 10 mins)",
    "dd = interval for interstitial ads",
    "ee = interstitial:  0:applovin 1:revmob 2:inmobi 3:applnoclose 4:vungle 5:admob *only banner OR "
    "Intersti.",
    "ff: cambridge",
    "gg: adid banner",
    "hh: adid interstitial",
};

} // namespace

// Lays the page out from top to bottom at fixed heights down to the button; the help lines below
// it are placed by their measured heights. The native field is kept in m_field, because it has to
// be removed separately from the view.
void SetTestAdStringScene::build(Group& view, const Json&) {
    for (const ObjectPtr& child : view.children())
        if (child->name == "background")
            child->setFillColor(5, 5, 5, 255);
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;

    // The older bar in every theme; it takes its taps and does nothing
    // with them.
    TitleBar bar;
    bar.text = "set ad test string";
    bar.look = TitleLook::classic;
    bar.classic.bar_image = "graphics/theme0/navBar.png";
    bar.classic.bar_width = 800;
    bar.classic.bar_height = 100;
    bar.classic.title_size = 32;
    bar.classic.title_colour = core::Colour{255, 255, 255};
    bar.back_image = "graphics/theme0/backButton_back.png";
    add_title_bar(view, bar);

    auto text = [&](const std::string& s, double x, double y, double size, const char* name) {
        TextOptions o;
        o.text = s;
        o.font = app::state().systemFontBold;
        o.fontSize = size;
        TextPtr t = Display::newText(&view, o);
        t->setTextColor(255, 255, 255);
        t->x = x;
        t->y = y;
        t->name = name;
        return t;
    };
    text("adstring (0*90*10*2880*0*1*aa*bb)", cx, 160, 28, "label");
    // The field is placed by its left top corner: starting 300 left of the middle and 600 wide, it
    // is centred, and it ends at 250, above the button's upper edge at 270.
    m_field = native::newTextField(cx - 300, 190, 600, 60);
    // With nothing stored the field shows k_default, which is not written to the store until the
    // button is pressed.
    m_field->setText(core::db_getvaluepref(0, core::keys::tadstr, k_default));
    m_field->fontSize = 28;
    m_field->name = "ad string";

    ui::ButtonOptions button;
    button.parent = &view;
    button.defaultFile = "graphics/theme0/bg_bt_black.png";
    button.width = 420;
    button.height = 80;
    button.onRelease = [this](const TouchEvent&) {
        set_pressed();
        return true;
    };
    GroupPtr set_button = ui::newImageButton(button);
    set_button->x = cx;
    set_button->y = 310;
    set_button->name = "set button";
    text("set test ad string", cx, 310, 28, "set label");

    double y = 380;
    for (const char* line : k_help) {
        TextOptions o;
        o.text = line;
        o.fontSize = 19;
        o.width = ui::visible_width() - 60;
        TextPtr t = Display::newText(&view, o);
        t->setTextColor(200, 200, 200);
        // Anchored at the left top corner, so that y is the line's upper edge and the next line
        // can follow from the height. A line that wraps pushes the others down: one 40 high at 380
        // puts the next at 426.
        t->anchorX = 0;
        t->anchorY = 0;
        t->x = ui::min_vis_x() + 30;
        t->y = y;
        t->name = "help";
        y += t->height() + 6;
    }
    native::setKeyboardFocus(m_field);
}

// The field can be gone while the screen still stands, since onSystemEvent() drops it for the lock
// screen; a press then does nothing. An empty text leaves the screen and its field in place for
// another try, while a failed write is reported and the screen is left all the same.
void SetTestAdStringScene::set_pressed() {
    if (!m_field)
        return;
    const std::string typed = m_field->text();
    if (typed.empty()) {
        native::showAlert("cant be empty", "try again", {"OK"});
        return;
    }
    // Whatever is typed, blanks too, is stored; the app shell reads the
    // record with its own checks at the next start.
    if (!core::db_insertpref(0, core::keys::tadstr, typed))
        core::tell_not_saved();
    gotoscene(core::scenes::prefs);
}

// Leaves without storing, so text typed since the screen opened is dropped.
void SetTestAdStringScene::backBtnRelease() {
    gotoscene(core::scenes::prefs);
}

void SetTestAdStringScene::onSystemEvent(const Event& event) {
    // The field lives above the app's drawing: the lock screen must not
    // find it there.
    if (m_field && lock_takes_over(event)) {
        // The focus is given up before the field is removed, and just when this field holds it, so
        // that another field's keyboard is left alone.
        if (native::keyboardFocus() == m_field)
            native::setKeyboardFocus(nullptr);
        m_field->removeSelf();
        // Clearing the pointer keeps on_remove() from removing the same field a second time.
        m_field.reset();
    }
    // The base class gets the event in either case, after the field has gone.
    app::Scene::onSystemEvent(event);
}

void SetTestAdStringScene::on_remove(app::RemoveReason) {
    // The keyboard goes before the view.
    if (m_field && native::keyboardFocus() == m_field)
        native::setKeyboardFocus(nullptr);
    if (m_field)
        m_field->removeSelf();
    m_field.reset();
}

} // namespace settings
