/*
 * The about slides (see about.h).
 */
#include "community/about.h"

#include "ads/globals.h"
#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "community/hooks.h"
#include "community/look.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/device/profile.h"
#include "platform/native/textfield.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/crash_reporters.h"
#include "ui/kit.h"
#include "ui/navbar.h"

#include <cmath>
#include <stdexcept>

namespace community {

using namespace platform;

namespace {

// Longest touch, in milliseconds, that strip_touch still treats as a flick; a slower one is judged
// by how far the strip was pulled.
constexpr double k_flick_ms = 300;
// Travel time for one full page width. settle() scales it by the distance left, so the strip
// glides at the same average speed from wherever it was let go.
constexpr double k_settle_ms_per_page = 400;

bool tall_screen() {
    const DisplayMetrics& m = Display::metrics();
    return m.pixelHeight > 1.9 * m.pixelWidth;
}

// Lower edge of the viewable area in content coordinates. The origin has to be added because the
// visible area need not begin at 0. Band, dots, button and slide height are all measured up from
// here.
double content_bottom() {
    const DisplayMetrics& m = Display::metrics();
    return m.screenOriginY + m.viewableContentHeight;
}

} // namespace

// An empty title is what keeps the introduction free of the ordinary title. A preference that was
// never stored reads as "1" and so counts as a first start.
std::string AboutScene::title() const {
    // The base puts the title up before build() runs, so the mode is read
    // here as well. The introduction builds its own bar without a way back.
    const bool first_start = core::db_getvaluepref(0, core::keys::fs, "1") == "1";
    return first_start ? std::string() : l10n::lg("lg_about_header");
}

std::string AboutScene::title_icon() const {
    return "graphics/theme" + core::globals().derirThemeID + "/list_pref_about.png";
}

double AboutScene::page_width() const {
    return ui::visible_width();
}

// The strip's x at which the given page fills the screen. Later pages lie further right inside the
// strip, so it moves left: with a width of 768 and a left edge of 0, page 2 rests at -1536.
double AboutScene::rest_x(int page) const {
    return ui::min_vis_x() - page * page_width();
}

// The order of the steps matters: objects added later lie in front, the title items have to be
// collected before anything is added, and the hidden controls need the slide texts to exist.
void AboutScene::build(Group& view, const Json&) {
    app::RunState& s = app::state();
    s.firststart = core::db_getvaluepref(0, core::keys::fs, "1") == "1";
    // The mode is kept for the life of this build, so the button still acts as it was labelled
    // even if the shared state changes meanwhile.
    m_first_start = s.firststart;
    m_page = 0;
    m_resistance = 1;
    m_taps3 = m_taps4 = 0;
    // What the base put up before the content: the page background first,
    // then the title bar, which must end up in front of the slides.
    std::vector<ObjectPtr> title_items;
    // Children count from 1, and child 1 is the page background, which has to stay at the back.
    for (int i = 2; i <= view.numChildren(); ++i)
        title_items.push_back(view.child(i));

    if (!ui::is_theme50()) {
        auto band =
            Display::newRect(&view, ui::min_vis_x(), content_bottom() - 120 - 30, ui::visible_width(), 30);
        band->setFillColor(0, 0, 0);
        band->name = "dot band";
    }
    build_button(view);
    build_slides(view);
    build_dots(view);
#ifdef PELUN_DEV_TOOLS
    add_hidden_controls(view);
#endif
    if (m_first_start) {
        ui::navbar::Bar bar = ui::navbar::create(view, "Introduction");
        if (bar.bar)
            bar.bar->name = "title bar";
        // The modern theme's title colour is made for the title plate; on the
        // bar's page colour it would hardly show, so the title takes the
        // plate's own colour there.
        if (bar.title && ui::is_theme50())
            ui::fill_with(*bar.title, ui::derir().titleRect);
    }
    // Moving the items forward one after another in their collected order keeps their order among
    // themselves.
    for (const ObjectPtr& item : title_items)
        item->toFront();
    // build_dots makes the four dots without marking any as current; the mark for page 0 is set
    // here.
    update_dots();
}

// Lays the four pages side by side in one group, so that moving the group's x moves them together.
// Positions inside are relative to the strip: page k spans k * w to (k + 1) * w.
void AboutScene::build_slides(Group& view) {
    m_strip = Display::newGroup(&view);
    m_strip->name = "slides";
    m_strip->x = rest_x(0);
    const double w = page_width();
    const double top = Display::metrics().screenOriginY;
    const double h = content_bottom() - top - 250;
    // Language 3 is written from right to left. Only the text alignment follows this; the pages
    // keep their order and swipe direction.
    const bool rtl = ui::active_language() == 3;
    const std::array<std::string, 4> texts = {core::lgformat(l10n::lg("lg_about_1"), app::state().appversion),
                                              l10n::lg("lg_about_2"), l10n::lg("lg_about_credits"),
                                              l10n::lg("lg_about_3")};
    for (int k = 0; k < 4; ++k) {
        auto back = Display::newRect(m_strip.get(), k * w, top, w, h);
        ui::fill_with(*back, core::theme().listadbottombox);
        back->name = "slide " + std::to_string(k + 1);
        TextOptions o;
        o.text = texts[static_cast<std::size_t>(k)];
        o.font = app::state().systemFont;
        o.width = 600;
        o.align = rtl ? TextAlign::right : TextAlign::left;
        // The fourth slide is set in smaller type than the other three, on tall and ordinary
        // screens alike.
        const double size = k == 3 ? (tall_screen() ? 24 : 25) : (tall_screen() ? 28 : 30);
        o.fontSize = size * font_resize();
        TextPtr text = Display::newText(m_strip.get(), o);
        // The category colour of the white list style is a faint shade for
        // headers; the slides take the row text colour there.
        ui::fill_with(*text, white_list_theme() ? core::theme().listtextcolor : core::theme().listcattext);
        // With the anchor at the top edge, y is where the text begins, and a longer translation
        // grows downwards only.
        text->anchorY = 0;
        text->x = k * w + w / 2;
        text->y = ui::min_vis_y() + 150;
        text->name = "slide text " + std::to_string(k + 1);
        m_texts[static_cast<std::size_t>(k)] = text;
    }
    // The strip's own area takes the touches between the slides' objects.
    m_strip->addTouchListener([this](const TouchEvent& e) { return strip_touch(e); });
}

void AboutScene::build_dots(Group& view) {
    const double centre = ui::min_vis_x() + ui::visible_width() / 2;
    const double bottom = content_bottom() - 120;
    const bool modern = ui::is_theme50();
    for (int k = 0; k < 4; ++k) {
        // Centres the row of four: the offsets are -60, -20, 20 and 60.
        const double x = centre + (k - 1.5) * 40;
        ObjectPtr dot;
        if (modern) {
            const double r = 9;
            // The centre sits one drawn radius above the line. The vertical scale undoes the
            // screen's stretch, so that radius is multiplied by it too and the circle still
            // touches the line.
            auto circle = Display::newCircle(&view, x, bottom - r * ui::unstretch_scale(), r);
            circle->yScale = ui::unstretch_scale();
            circle->strokeWidth = 2;
            const Rgba c = ui::rgba(ui::derir().aboutDots);
            circle->setStrokeColor(c.r, c.g, c.b, c.a);
            dot = circle;
        } else {
            ImagePtr image =
                Display::newImageRect(&view, "graphics/theme0/dot.png", Folder::Resource, 12, 12);
            image->x = x;
            image->y = bottom - 6;
            dot = image;
        }
        dot->name = "dot " + std::to_string(k + 1);
        m_dots[static_cast<std::size_t>(k)] = dot;
    }
}

// Builds the button around its group's origin, so w and h must hold the drawn size in both themes:
// the label fitting and the final position depend on them.
void AboutScene::build_button(Group& view) {
    const bool modern = ui::is_theme50();
    m_button = Display::newGroup(&view);
    m_button->name = "wide button";
    double h = 0, w = 0;
    if (modern) {
        w = ui::visible_width() * 0.6;
        h = ui::visible_width() * 0.12 * ui::unstretch_scale();
        auto rect = Display::newRect(m_button.get(), -w / 2, -h / 2, w, h);
        ui::fill_with(*rect, ui::derir().confirmButton);
    } else {
        ImagePtr image = Display::newImage(m_button.get(), core::theme().listbtn, Folder::Resource);
        image->x = image->y = 0;
        image->xScale = 3;
        image->yScale = 1.4;
        // The picture's own height and width do not include the scale, so it is multiplied in
        // here.
        h = image->height() * 1.4;
        w = image->width() * 3;
    }
    TextOptions o;
    o.text = m_first_start ? "Skip Introduction" : l10n::lg("lg_about_visit");
    o.font = app::state().systemFontBold;
    o.width = 600;
    o.align = TextAlign::center;
    o.fontSize = (app::state().iphoneXFix ? 25 : 30) * font_resize();
    TextPtr label = Display::newText(m_button.get(), o);
    if (modern) {
        ui::fill_with(*label, ui::derir().confirmButtonText);
    } else {
        core::Colour c = core::theme().listcattext;
        c.a = 190;
        ui::fill_with(*label, c);
    }
    label->x = label->y = 0;
    label->name = "wide button label";
    // A label wider than the button (a long translation) is made smaller.
    TextOptions bare = o;
    bare.width = 0;
    // The label wraps in a box 600 wide, so its own width does not tell how long the text is. A
    // probe without a box gives the unwrapped width and is removed at once.
    const TextPtr probe = Display::newText(nullptr, bare);
    const double natural = probe->width();
    probe->removeSelf();
    // The text may take nine tenths of the button. With a button 400 wide and a text of 500 the
    // scale is 360 / 500 = 0.72; shorter texts keep their size.
    if (natural > w * 0.9 && natural > 0)
        label->xScale = label->yScale = w * 0.9 / natural;
    m_button->x = ui::min_vis_x() + ui::visible_width() / 2;
    // Puts the lower edge 180 above the content bottom whatever the button's height, which leaves
    // 30 free above the classic dot band.
    m_button->y = content_bottom() - 120 - 40 - h / 2 - 20;
    m_button->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            button_pressed();
        return true;
    });
}

// Follows the finger, then picks a page on release and leaves the remaining way to settle().
// m_page changes only on release, and by one page at most, however far the finger went.
bool AboutScene::strip_touch(const TouchEvent& e) {
    switch (e.phase) {
    case TouchPhase::began:
        // A page still gliding is stopped first, otherwise the transition and the finger would
        // both set the strip's x.
        stop_settle();
        m_start_x = m_last_x = e.x;
        m_start_time = e.time;
        // With the focus set, the strip goes on receiving this touch when the finger slides onto
        // other objects.
        Display::setFocus(m_strip, e.id);
        return true;
    case TouchPhase::moved: {
        const double dx = e.x - m_last_x;
        // Pulling past the first or last page moves the strip at 0.3 of the finger's way: 50 to
        // the right on page 0 gives 15. The factor is chosen anew for every step, so on release it
        // tells about the last step.
        m_resistance = (m_page == 0 && dx > 0) || (m_page == k_last_page && dx < 0) ? 0.3 : 1;
        m_strip->x += dx * m_resistance;
        m_last_x = e.x;
        return true;
    }
    case TouchPhase::ended:
    case TouchPhase::cancelled: {
        const double elapsed = e.time - m_start_time;
        const double dist = e.x - m_start_x;
        // Measured on the strip rather than the finger, so any resistance is already included.
        const double offset = std::abs(m_strip->x - rest_x(m_page));
        const double content_w = Display::metrics().contentWidth;
        // A flick needs a tenth of the content width, about 77 of 768, within 300 ms; a slower
        // drag needs the strip half a page away from its rest.
        const bool flick = elapsed <= k_flick_ms && std::abs(dist) >= content_w / 10;
        const bool drag = elapsed > k_flick_ms && offset >= page_width() / 2;
        // The exact comparison works because the factor is only ever assigned 0.3 or 1. A last
        // step against the end of the strip keeps the page.
        if (m_resistance == 1 && (flick || drag)) {
            if (dist < 0)
                m_page = std::min(m_page + 1, k_last_page);
            else if (dist > 0)
                m_page = std::max(m_page - 1, 0);
        }
        // Runs even when the page stays the same, to bring a partly pulled strip back to its
        // place.
        settle();
        return true;
    }
    }
    return true;
}

// May be called with nothing running; clearing the handle makes a second call do nothing.
void AboutScene::stop_settle() {
    if (m_settle)
        Runtime::get().cancel_transition(*m_settle);
    m_settle.reset();
}

void AboutScene::settle() {
    stop_settle();
    const double target = rest_x(m_page);
    TransitionParams params;
    // The time shrinks with the way left: 192 of a 768 wide page takes 100 ms.
    params.time = std::abs(target - m_strip->x) / page_width() * k_settle_ms_per_page;
    params.easing = Easing::outQuad;
    params.to = {{Prop::x, target}};
    params.onComplete = while_alive([this] {
        m_settle.reset();
        // on_remove empties m_strip, so a callback arriving after that must not touch it.
        if (!m_strip)
            return;
        // Sets the exact rest position and only now moves the mark, so the dots change when the
        // page arrives, not when the finger lifts.
        m_strip->x = rest_x(m_page);
        update_dots();
    });
    m_settle = Runtime::get().transition_to(m_strip, params);
}

void AboutScene::update_dots() {
    const bool modern = ui::is_theme50();
    for (int k = 0; k < 4; ++k) {
        const ObjectPtr& dot = m_dots[static_cast<std::size_t>(k)];
        if (!dot)
            continue;
        if (modern) {
            if (k == m_page)
                ui::fill_with(*dot, ui::derir().aboutDots);
            else
                dot->setFillColor(0, 0, 0, 0);
        } else {
            // The classic dots are pictures: the current one is opaque, the
            // others show faintly.
            dot->alpha = k == m_page ? 1 : 0.4;
        }
    }
}

void AboutScene::button_pressed() {
    if (m_first_start) {
        // If the write fails, the user is told and still goes on: the flag in memory ends the
        // introduction for this run, while the stored value is what the next build reads.
        if (!core::db_insertpref(0, core::keys::fs, "0"))
            core::tell_not_saved();
        app::state().firststart = false;
        gotoscene(core::scenes::pelun);
    } else {
        gotoscene(core::scenes::homepage);
    }
}

void AboutScene::backBtnRelease() {
    if (!m_first_start)
        gotoscene(core::scenes::prefs);
}

bool AboutScene::onKeyEvent(const Event& event) {
    // Acting on release alone makes one key press count once.
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    if (key == "back" || key == "menu" || (app::state().isSimulator && key == "end")) {
        gotoscene(core::scenes::prefs);
        return true;
    }
    return false;
}

void AboutScene::onSystemEvent(const Event& event) {
    // When the lock takes the event, the base class does not get to handle it.
    if (lock_takes_over(event)) {
        // The slides leave as on every other way out: removed first.
        removeall();
        app::director().changeScene(core::scenes::getpassword);
        return;
    }
    Scene::onSystemEvent(event);
}

// The transition is stopped before its target is let go. The remaining resets drop this scene's
// hold on its view objects.
void AboutScene::on_remove(app::RemoveReason) {
    stop_settle();
    m_strip.reset();
    m_button.reset();
    m_test.reset();
    for (auto& t : m_texts)
        t.reset();
    for (auto& d : m_dots)
        d.reset();
}

#ifdef PELUN_DEV_TOOLS

void AboutScene::add_hidden_controls(Group& view) {
    // Indices 2 and 3 are the third and fourth slides.
    for (int k : {2, 3}) {
        m_texts[static_cast<std::size_t>(k)]->addTapListener([this, k](const TapEvent&) {
            if (k == 3)
                fourth_slide_tap();
            else
                third_slide_tap();
            return true;
        });
    }
    const DisplayMetrics& m = Display::metrics();
    const double size = 150;
    m_test = Display::newImageRect(&view, "graphics/close.png", Folder::Resource, size,
                                   size * ui::unstretch_scale());
    m_test->x = m.screenOriginX + m.viewableContentWidth - 60;
    m_test->y = m.screenOriginY + 60;
    m_test->alpha = 0.05;
    m_test->name = "test control";
    m_test->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            test_control_released();
        return true;
    });
    // A press also arrives as a tap; taking it here keeps it from the objects underneath.
    m_test->addTapListener([](const TapEvent&) { return true; });
}

// The count is compared for equality, so each step happens once per build: at taps 11, 13 and 16.
// build() sets it back to 0.
void AboutScene::fourth_slide_tap() {
    ++m_taps4;
    TextPtr text = m_texts[3];
    if (m_taps4 == 11) {
        const double now = core::now_seconds();
        const Json& interval = ads::globals().interstitial;
        // The interval may be a number or a text; anything else, or a text that is no number,
        // counts as 0 minutes.
        double minutes = 0;
        if (interval.is_number())
            minutes = interval.get<double>();
        else if (interval.is_string())
            minutes = core::to_number(interval.get<std::string>()).value_or(0);
        const double last = core::to_number(core::db_getvaluepref(0, core::keys::ri, "0")).value_or(0);
        // Seconds left until the interval has passed, never below 0: with 10 minutes and a last
        // time 240 seconds ago, 360 are left.
        const double wait = std::max(0.0, minutes * 60 - (now - last));
        const std::string country = platform::locale_country().substr(0, 2);
        text->setText("\n\n" + text->text() + "\n\n" + core::number_text(app::state().firststarttime) + "\n" +
                      core::number_text(static_cast<long long>(std::floor(wait))) + "\n" + country);
    } else if (m_taps4 == 13) {
        for (const char* key : {core::keys::tm_ver, core::keys::tm_bu, core::keys::tm_com})
            core::db_insertpref(0, key, "0");
        text->setText(text->text() + "\n\nTC_Res");
    } else if (m_taps4 == 16 && !app::state().isDebug) {
        app::reenablePrint();
        text->setText(text->text() + "p");
    }
}

void AboutScene::third_slide_tap() {
    // Throws on the twentieth tap only; later taps just count on until the scene is built again.
    if (++m_taps3 == 20)
        throw std::runtime_error("about slides: test error of the third slide");
}

void AboutScene::test_control_released() {
    sdk::bugsnag().leaveBreadcrumb("plx about test");
    // Dates both stored times 30000 seconds back, so the wait shown by the fourth slide becomes 0
    // for intervals up to 500 minutes.
    const std::string due =
        core::number_text(static_cast<long long>(std::floor(core::now_seconds() - 30000)));
    core::db_insertpref(0, core::keys::ri, due);
    core::db_insertpref(0, core::keys::ri2, due);
    native::setKeyboardFocus(nullptr);
    host().emailPopup_hide();
    sdk::NonFatalRecord record;
    record.message = "TEST ERR NF";
    record.code = 35;
    // This frame is written by hand and does not describe the real call stack.
    record.frames.push_back({"aboutClass", "test", "pelun-about", 455});
    sdk::crashlytics().record_non_fatal(record);
}

#endif

} // namespace community
