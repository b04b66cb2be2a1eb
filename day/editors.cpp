/*
 * The entry editors' frame and the bleeding-strength and mood editors (see
 * editors.h).
 */
#include "day/editors.h"

#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "day/chday.h"
#include "day/day.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "ui/button.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>

namespace day {

using namespace platform;
using l10n::lg;

// ---- The frame --------------------------------------------------------------

void EditorScene::build(Group& view, const Json&) {
    const app::RunState& s = app::state();
    // The day is fixed once, before build_editor runs, because the editors read their entry
    // through fordate() while they build. Later changes to the shown day do not affect where this
    // screen stores.
    m_day = core::create_fdate(s.showyear, s.showmonth, s.choosedday);
    build_editor(view);
    // Added after the editor's own content, so the trash control lies in front of it. An editor
    // whose has_trash() gives false gets no control at all.
    if (has_trash())
        add_trash(view);
}

void EditorScene::add_trash(Group& view) {
    // Both themes share this place: the height comes from the kit's bar offset, and x is 60 in
    // from the right edge, so a visible width of 768 starting at 0 gives 708.
    const double y = ui::kit().movenavbarfromtop;
    const double x = ui::min_vis_x() + ui::visible_width() - 60;
    if (ui::is_theme50()) {
        ImagePtr trash =
            Display::newImageRect(&view, ui::theme50_folder() + "trash.png", Folder::Resource, 50, 56);
        if (!trash)
            return;
        trash->x = x;
        trash->y = y;
        ui::fill_with(*trash, ui::derir().trashButton);
        trash->name = "trash";
        trash->addTouchListener([this](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                trashBtnRelease();
            // Returning true for each phase keeps the touch from reaching objects underneath,
            // while the trash action runs on release alone.
            return true;
        });
        return;
    }
    ui::ButtonOptions options;
    options.parent = &view;
    options.defaultFile = core::theme().listtrashbtn;
    options.onRelease = [this](const TouchEvent&) {
        trashBtnRelease();
        return true;
    };
    GroupPtr b = ui::newImageButton(options);
    b->x = x;
    b->y = y;
    b->name = "trash";
}

void EditorScene::backBtnRelease() {
    core::audiotap();
    leave();
}

void EditorScene::leave() {
    leave_to(parent_scene());
}

void EditorScene::leave_to(const std::string& scene) {
    // Comes before the scene change is scheduled. Editors that store in on_remove write their
    // value during this call, so the next screen already finds it in the database.
    removeall();
    app::change_scene_soon(scene);
}

void EditorScene::delete_entry(const std::string& kind) {
    core::audiotap();
    // The day is read first: removeall stores what is on screen, and the
    // delete then takes the entry away for good.
    const std::string day = fordate();
    removeall();
    core::db_delete(day, kind);
    app::change_scene_soon(parent_scene());
}

namespace {

// The part of the page below the title band, where the editors take touches.
ShapePtr touch_area(Group& view, std::function<bool(const TouchEvent&)> fn) {
    // The top 100 are left out so that a touch on the title bar is not taken for a swipe or tap on
    // the value.
    const double top = 100;
    auto area = Display::newRect(&view, ui::min_vis_x(), top, ui::visible_width(),
                                 Display::metrics().contentHeight - top);
    // The rectangle is not drawn, yet isHitTestable keeps it receiving touches; without that flag
    // a hidden object would get none.
    area->isVisible = false;
    area->isHitTestable = true;
    area->name = "touch area";
    area->addTouchListener(std::move(fn));
    return area;
}

TextPtr value_label(Group& view, double x, double y, double size, Rgba colour) {
    TextOptions o;
    o.font = app::state().systemFontBold;
    o.fontSize = size;
    TextPtr t = Display::newText(&view, o);
    t->setTextColor(colour.r, colour.g, colour.b, colour.a);
    t->x = x;
    t->y = y;
    t->name = "value";
    return t;
}

std::string label_or(const char* key, const char* fallback) {
    const std::string& text = lg(key);
    // The result is a copy of its own, so it stays good even if the language texts are loaded
    // again later.
    return text.empty() ? std::string(fallback) : text;
}

} // namespace

// ---- Bleeding strength ----------------------------------------------------------

std::string BflowScene::title() const {
    return lg("lg_bloodflow");
}

std::string BflowScene::title_icon() const {
    return ui::theme50_folder() + "bloodflow.png";
}

// Makes the text kept for the day from a percentage. Values at or beyond the ends become plain 0
// or 100; between them one decimal is kept: 42.37 times 10 is 423.7, which rounds to 424 and is
// written as 42.4.
std::string BflowScene::stored_text(double value) {
    if (value <= 0)
        return "0";
    if (value >= 100)
        return "100";
    return core::number_text(std::round(value * 10) / 10);
}

std::string BflowScene::value_text() const {
    // Theme 50 shows whole per cents although m_value keeps the slider's tenth: 42.4 reads 42% but
    // is stored as 42.4. The classic page shows m_value itself, which its gestures change in whole
    // steps.
    const double shown = ui::is_theme50() ? static_cast<double>(core::round_half_up(m_value)) : m_value;
    return core::numbersToLang(core::number_text(shown)) + "%";
}

void BflowScene::show() {
    if (m_text)
        m_text->setText(value_text());
}

// Stores the given text, or deletes the day's entry when the text is empty. The label is redrawn
// from m_value and not from the argument, so callers set m_value first; the delete path leaves the
// label as it is.
void BflowScene::updatewert(const std::string& value) {
    if (value.empty()) {
        core::db_delete(fordate(), "!bf!");
        return;
    }
    core::db_insert(fordate(), "!bf!", value);
    show();
}

void BflowScene::build_editor(Group& view) {
    // A day without an entry opens at 50, and so does one whose text is not a number. The fraction
    // is cut here, so a stored 42.4 opens as 42, and the write at the end of this method stores
    // 42.
    m_value = std::floor(core::to_number(core::db_getvalue(fordate(), "!bf!", "50")).value_or(50));
    m_moved = false;
    const bool modern = ui::is_theme50();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    if (!modern) {
        touch_area(view, [this](const TouchEvent& e) { return touch(e); });
        // The picture fills the room from y 200 down to the banner and is placed by its centre.
        // With a content height of 1024 and a banner of 100, bottom is 924, the height 724 and the
        // centre 562.
        const double bottom = Display::metrics().contentHeight - app::state().bannerHeight;
        ImagePtr rainbow = Display::newImageRect(&view, "graphics/theme0/scrollrainbow.png", Folder::Resource,
                                                 ui::visible_width(), bottom - 200);
        if (rainbow) {
            rainbow->x = cx;
            rainbow->y = 200 + (bottom - 200) / 2;
            rainbow->name = "rainbow";
        }
        TextOptions o;
        o.text = lg("lg_swipeupdown");
        o.fontSize = 30 * font_resize();
        TextPtr hint = Display::newText(&view, o);
        hint->x = cx;
        hint->y = 565;
        hint->name = "hint";
        m_text = value_label(view, cx, 150, 65 * font_resize(), ui::rgba(core::theme().listtextcolor));
    } else {
        m_text = value_label(view, cx, 150, 65 * font_resize(), ui::rgba(ui::derir().titleRect));
        ui::SliderOptions options;
        options.parent = &view;
        // The slider works with shares from 0 to 1 while m_value runs from 0 to 100; slider_moved
        // multiplies by 100 on the way back.
        options.startPos = m_value / 100;
        options.marks.topString = label_or("lg_higher", "Higher");
        options.marks.bottomStr = label_or("lg_lower", "Lower");
        options.moveCallback = [this](double p) { slider_moved(p); };
        options.releaseCallback = [this](double p) { slider_released(p); };
        m_slider = ui::Slider::create(options);
        if (m_slider && m_slider->group()) {
            m_slider->group()->x = cx;
            m_slider->group()->y = Display::metrics().contentHeight / 2 + 40;
        }
    }
    // Opening stores the shown value at once.
    updatewert(stored_text(m_value));
}

// The classic page's gestures. A drag is measured from where it began and not from the last event,
// so rounding does not pile up over many moves. The label follows the finger, but the database is
// written once, on release.
bool BflowScene::touch(const TouchEvent& e) {
    switch (e.phase) {
    case TouchPhase::began:
        m_start_y = e.y;
        m_start_value = m_value;
        m_moved = false;
        break;
    case TouchPhase::moved:
        m_moved = true;
        // Y grows downward, so moving up adds. From 50, a drag from y 600 to y 480 gives 50 + 120
        // / 50 = 52.4, floored to 52. Because of the floor, a move down of just 10 already gives
        // 49. Gestures stop at 1, while the slider can reach 0.
        m_value = std::clamp(std::floor(m_start_value - (e.y - m_start_y) / 50), 1.0, 100.0);
        show();
        break;
    case TouchPhase::ended:
        // A tap steps by one according to where it ends: 220 to 550 adds, 580 to 880 takes off.
        // The strip between them, where the hint text stands, changes nothing, but the value is
        // stored all the same.
        if (!m_moved) {
            if (e.y > 220 && e.y < 550)
                m_value += 1;
            else if (e.y > 580 && e.y < 880)
                m_value -= 1;
        }
        m_value = std::clamp(m_value, 1.0, 100.0);
        updatewert(stored_text(m_value));
        break;
    default:
        break;
    }
    return true;
}

void BflowScene::slider_moved(double position) {
    const double v = 100 * position;
    // Both ends are snapped to exact numbers and the rest is rounded to a tenth: position 0.4237
    // gives 42.37 and then 42.4.
    m_value = v >= 100 ? 100 : v <= 0 ? 0 : std::round(v * 10) / 10;
    show();
}

void BflowScene::slider_released(double position) {
    // The release position is applied first, since it may differ from the last move. Moves redraw
    // the label alone; this release is where the slider's value reaches the database.
    slider_moved(position);
    updatewert(stored_text(m_value));
}

void BflowScene::trashBtnRelease() {
    delete_entry("!bf!");
}

void BflowScene::on_remove(app::RemoveReason) {
    // Runs on the way out even when nothing was changed. It has to come before the resets, because
    // updatewert still redraws the label. delete_entry counts on this write happening inside
    // removeall, before its own delete.
    updatewert(stored_text(m_value));
    m_text.reset();
    m_slider.reset();
}

// ---- Mood -------------------------------------------------------------------

std::string MoodScene::title() const {
    return lg("lg_mood");
}

std::string MoodScene::title_icon() const {
    return ui::theme50_folder() + "mood_green.png";
}

// The stored scale runs against the shown one: 0 is the best mood and 100 the worst. Whole numbers
// are written without decimals and others with two, so 33 stays 33 and 33.5 becomes 33.50.
std::string MoodScene::stored_text(double value) {
    if (value <= 0)
        return "0";
    if (value >= 100)
        return "100";
    if (value == std::floor(value))
        return core::number_text(value);
    return add_zeros(value, 2);
}

std::string MoodScene::value_text() const {
    // Turns the stored scale round for the user: 30 reads 70%. The rounding follows the
    // subtraction, so 30.25 gives 69.75 and also reads 70%.
    const double shown = static_cast<double>(core::round_half_up(100 - m_value));
    return core::numbersToLang(core::number_text(shown)) + "%";
}

double MoodScene::bar_y() const {
    // Each step moves the bar by 6.45. Value 0 puts it at y 874, below the green face, 50 at 551.5
    // and 100 at 229, above the red face.
    return 1024 - m_value * 6.45 - 150;
}

void MoodScene::paintline(double) {
    // The bar is made for the classic page alone. Its place comes from m_value through bar_y(), so
    // m_value has to be up to date before this is called.
    if (!m_bar || ui::is_theme50())
        return;
    m_bar->y = bar_y();
}

void MoodScene::paintcircle(double value) {
    if (ui::is_theme50())
        return;
    // Above 67 the red lamp is lit, above 33 the yellow one, otherwise the green one. Exactly 67
    // is still yellow and exactly 33 is green. The number counts from 1, top to bottom, matching
    // the order in which build_editor makes circles and faces.
    m_lit = value > 67 ? 1 : value > 33 ? 2 : 3;
    static const Rgba k_lit[] = {{255, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 0, 255}};
    for (int i = 0; i < 3; ++i) {
        const bool on = i + 1 == m_lit;
        // Circles and faces are checked one by one, because a picture that could not be loaded
        // leaves its face null while the circle behind it still needs its colour.
        if (m_circles[i]) {
            const Rgba c = on ? k_lit[i] : Rgba{111, 111, 111, 255};
            m_circles[i]->setFillColor(c.r, c.g, c.b, c.a);
        }
        if (m_faces[i])
            m_faces[i]->alpha = on ? 1 : 0.3;
    }
}

void MoodScene::show() {
    if (m_text)
        m_text->setText(value_text());
    paintline(m_value);
    paintcircle(m_value);
}

// The repaint works from m_value while the database gets the text passed in, so both must describe
// the same mood when this is called. An empty text deletes the entry without repainting.
void MoodScene::updatewert(const std::string& value) {
    if (value.empty()) {
        core::db_delete(fordate(), "!mo!");
        return;
    }
    show();
    core::db_insert(fordate(), "!mo!", value);
}

void MoodScene::build_editor(Group& view) {
    // A missing or unreadable entry opens at 50, the middle. A stored number is rounded to a whole
    // one and held within 0 to 100, so 66.67 opens as 67, and the write at the end of this method
    // stores 67.
    const double stored = core::to_number(core::db_getvalue(fordate(), "!mo!", "50")).value_or(50);
    m_value = std::clamp(static_cast<double>(core::round_half_up(stored)), 0.0, 100.0);
    const bool modern = ui::is_theme50();
    ImagePtr hint = Display::newImage(&view, "graphics/theme0/rowup.png", Folder::Resource);
    if (hint) {
        hint->x = 650;
        hint->y = 550;
        hint->rotation = 180;
        hint->alpha = 0.2;
    }
    if (!modern) {
        touch_area(view, [this](const TouchEvent& e) { return touch(e); });
        static const char* const k_faces[] = {"mood_red.png", "mood_yellow.png", "mood_green.png"};
        static const double k_y[] = {325, 545, 770};
        // Each face is made after its circle and so lies on top of it. The order red, yellow,
        // green is the one paintcircle indexes by; changing it here alone would light the wrong
        // lamp.
        for (int i = 0; i < 3; ++i) {
            m_circles[i] = Display::newCircle(&view, 384, k_y[i], 100);
            m_faces[i] =
                Display::newImage(&view, std::string("graphics/theme0/") + k_faces[i], Folder::Resource);
            if (m_faces[i]) {
                m_faces[i]->x = 384;
                m_faces[i]->y = k_y[i];
                m_faces[i]->xScale = m_faces[i]->yScale = 1.8;
            }
        }
        m_bar = Display::newRect(&view, 0, bar_y(), 768, 18);
        // With the anchor at 0.5 the bar's middle, not its top edge, stands on bar_y(). That is
        // why y is set once more after the anchor.
        m_bar->anchorY = 0.5;
        m_bar->y = bar_y();
        ui::fill_with(*m_bar, core::theme().listmoodbar);
        m_bar->name = "bar";
        m_text = value_label(view, 310, 125, 65 * font_resize(), {0, 255, 0, 255});
    } else {
        m_text = value_label(view, 310, 125, 65 * font_resize(), ui::rgba(ui::derir().sliderValueText));
        ui::SliderOptions options;
        options.parent = &view;
        // The slider runs on the stored scale, not the shown one, so its upper end is 100, the bad
        // end, and carries the red face. Turning the number round is left to value_text().
        options.startPos = m_value / 100;
        // The slider takes its end icons from the theme-50 folder itself.
        options.marks.topIcon = "mood_red.png";
        options.marks.bottomIcon = "mood_green.png";
        options.moveCallback = [this](double p) { slider_moved(p); };
        options.releaseCallback = [this](double p) { slider_released(p); };
        m_slider = ui::Slider::create(options);
        if (m_slider && m_slider->group()) {
            m_slider->group()->x = ui::min_vis_x() + ui::visible_width() / 2;
            m_slider->group()->y = Display::metrics().contentHeight / 2;
        }
    }
    updatewert(stored_text(m_value));
}

// The classic page's drag: one step for 50 of travel, counted from where the finger went down.
// From 50, a move up by 75 gives 51.5, which rounds to 52. A tap without a move does not step
// here; its release stores the value as it was.
bool MoodScene::touch(const TouchEvent& e) {
    switch (e.phase) {
    case TouchPhase::began:
        m_start_y = e.y;
        m_start_value = m_value;
        break;
    case TouchPhase::moved: {
        const double v = static_cast<double>(core::round_half_up(m_start_value - (e.y - m_start_y) / 50));
        m_value = std::clamp(v, 0.0, 100.0);
        show();
        break;
    }
    case TouchPhase::ended:
        updatewert(stored_text(m_value));
        break;
    default:
        break;
    }
    return true;
}

void MoodScene::slider_moved(double position) {
    const double v = 100 * position;
    // Snaps the ends and keeps two decimals between them: position 0.33333 gives 33.333 and then
    // 33.33.
    m_value = v >= 100 ? 100 : v <= 0 ? 0 : std::round(v * 100) / 100;
    show();
}

void MoodScene::slider_released(double position) {
    // Applied first so that m_value, the drawing and the text written below agree. Between the
    // ends that text has two decimals even for whole numbers: 40 goes in as 40.00 here, and
    // on_remove later writes it as 40 through stored_text.
    slider_moved(position);
    // The slider writes two decimals between its two ends.
    updatewert(m_value <= 0 ? "0" : m_value >= 100 ? "100" : add_zeros(m_value, 2));
}

void MoodScene::trashBtnRelease() {
    delete_entry("!mo!");
}

void MoodScene::on_remove(app::RemoveReason) {
    // The last store of the screen, made even without a change. It precedes the resets because
    // updatewert repaints the label, the bar and the lamps, and delete_entry relies on it being
    // over before the delete.
    updatewert(stored_text(m_value));
    m_text.reset();
    m_bar.reset();
    m_slider.reset();
    for (auto& c : m_circles)
        c.reset();
    for (auto& f : m_faces)
        f.reset();
}

} // namespace day

namespace day {

// ---- Note -------------------------------------------------------------------

std::string NoteScene::title() const {
    return lg("lg_d_note");
}

std::string NoteScene::title_icon() const {
    return ui::theme50_folder() + "note.png";
}

void NoteScene::updatewert(const std::string& text) {
    // Emptying the note counts as deleting it, so no entry with an empty text is left behind for
    // the day.
    if (text.empty())
        core::db_delete(fordate(), "!no!");
    else
        core::db_insert(fordate(), "!no!", text);
}

void NoteScene::build_editor(Group& view) {
    // The note's page is a little darker than the list page.
    const Rgba page = ui::rgba(core::theme().listpageback);
    auto back =
        Display::newRect(&view, 0, 0, Display::metrics().contentWidth, Display::metrics().contentHeight);
    // The three colours drop by 20 and stop at 0, so 235 follows from 255, and 0 from 10. The
    // alpha value is kept.
    back->setFillColor(std::max(0.0, page.r - 20.0), std::max(0.0, page.g - 20.0),
                       std::max(0.0, page.b - 20.0), page.a);
    back->name = "note page";
    view.insert(2, back);
    const double left = ui::min_vis_x() + 30, top = 120;
    // With a content height of 1024 and a banner of 100 the box gets 1024 - 120 - 100 - 300 = 504.
    // On a low page or with a tall banner the height passed on does not fall below 200.
    const double height = Display::metrics().contentHeight - top - app::state().bannerHeight - 300;
    m_box = native::newTextBox(left, top, ui::visible_width() - 60, std::max(200.0, height));
    m_box->fontSize = 48;
    m_box->setText(core::db_getvalue(fordate(), "!no!", ""));
    m_box->name = "note";
    native::setKeyboardFocus(m_box);
}

// The focus is given up before the native box is removed, and the pointer is cleared at the end,
// so a second call finds nothing and returns. That happens when on_remove follows a lock that
// already closed the box.
void NoteScene::close_box() {
    if (!m_box)
        return;
    if (native::keyboardFocus() == m_box)
        native::setKeyboardFocus(nullptr);
    m_box->removeSelf();
    m_box.reset();
}

void NoteScene::on_remove(app::RemoveReason) {
    // After a lock the box is gone and its text has been stored already. The check keeps this path
    // from reading a box that no longer exists.
    if (m_box)
        updatewert(m_box->text());
    close_box();
}

void NoteScene::backBtnRelease() {
    // Nothing is stored here directly: leave() takes the screen down, and on_remove then writes
    // the text of the box.
    leave();
}

void NoteScene::trashBtnRelease() {
    core::audiotap();
    // Showing the alert changes nothing yet. The note is deleted in onComplete, once the answer
    // arrives, and until then the box keeps its text.
    native::showAlert(lg("lg_no_delnote"), lg("lg_res_sure"), {lg("lg_cancel"), lg("lg_confirm")},
                      guarded([this](const Event& e) {
                          onComplete(e);
                          return true;
                      }));
}

void NoteScene::onComplete(const Event& event) {
    // The buttons count from 1 in the order they were given, so 2 is confirm. Cancel, or an alert
    // closed in another way, leaves the note and the editor as they are.
    if (event.text("action") != "clicked" || event.data.value("index", 0) != 2)
        return;
    // Must come before the delete: on_remove writes the text of the box, so a note deleted first
    // would be stored again at once.
    removeall();
    updatewert("");
    app::change_scene_soon(parent_scene());
}

void NoteScene::onSystemEvent(const Event& event) {
    // The lock screen takes over on resume without passing through the
    // editor's ways out; the typed note is stored first so it is not lost.
    if (m_box && lock_takes_over(event)) {
        updatewert(m_box->text());
        close_box();
    }
    // Called last, with the note stored and the box closed. If the screen is then removed,
    // on_remove finds no box and does not write a second time.
    EditorScene::onSystemEvent(event);
}

// ---- Mucus ------------------------------------------------------------------

std::string MucusScene::title() const {
    return lg("lg_cm_cervical");
}

std::string MucusScene::title_icon() const {
    return ui::theme50_folder() + "mucus.png";
}

void MucusScene::build_editor(Group& view) {
    // 0 stands for no choice. The row ids run from 1 to 5, so a day without an entry, or with a
    // text that is not a number, has no marked row.
    m_marked = static_cast<int>(core::to_number(core::db_getvalue(fordate(), "!cm!", "0")).value_or(0));
    m_data.clear();
    for (int k = 1; k <= 5; ++k)
        m_data.push_back({l10n::option_entry(l10n::option_lists().myMucus, k), k});
    const bool modern = ui::is_theme50();
    const std::string folder = modern ? ui::theme50_folder() : std::string("graphics/theme0/");
    ui::tableView::ListOptions options;
    // The id put into the record is what ties drawing and touch together: build_row compares it
    // with m_marked, and listButtonRelease finds it again in the tag of the touched row.
    for (const Row& r : m_data)
        options.data.push_back({{"title", r.title}, {"id", r.id}});
    options.defaultImage = folder + "listItemBg.png";
    options.over = folder + "listItemBg_over.png";
    options.onRelease = [this](const TouchEvent& e) { return listButtonRelease(e); };
    options.top = 100;
    options.bottom = 100;
    options.preventCategoryHeaders = true;
    options.backgroundColor = ui::rgba(core::theme().listbackcolor);
    options.useDefaultCells = true;
    options.callback = [this](const Json& row) { return build_row(row); };
    m_list = ui::tableView::newList(std::move(options));
    if (m_list && m_list->group())
        view.insert(2, m_list->group());
}

ObjectPtr MucusScene::build_row(const Json& row) {
    const bool modern = ui::is_theme50();
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    const core::ThemeColours& th = core::theme();
    const bool marked = row.value("id", 0) == m_marked;
    GroupPtr group = Display::newGroup();
    if (modern) {
        auto bg = Display::newRect(group.get(), 15, 5, w - 30, 80);
        ui::fill_with(*bg, marked ? ui::derir().toggleButtonOn : ui::derir().rowBG);
    } else if (marked) {
        auto square = Display::newRect(group.get(), 0, 0, 48, 48);
        square->setFillColor(0, 255, 255);
        square->x = rtl ? w - 96 : 96;
        square->y = 46;
        square->name = "marker";
    }
    TextOptions o;
    o.text = row.value("title", std::string());
    o.font = app::state().systemFontBold;
    o.fontSize = 32 * font_resize();
    TextPtr t = Display::newText(group.get(), o);
    const Rgba colour =
        modern ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor)) : ui::rgba(th.listtextcolor);
    t->setTextColor(colour.r, colour.g, colour.b, colour.a);
    // A mirrored layout hangs the text from its right end, at the same distance from the right
    // edge. On the classic page with a width of 768, x goes from 186 to 582.
    const double x = modern ? w * 0.1 : 186;
    t->anchorX = rtl ? 1 : 0;
    t->x = rtl ? w - x : x;
    t->y = 50;
    return group;
}

bool MucusScene::listButtonRelease(const TouchEvent& event) {
    // A touch without a target, or on an object whose tag has no numeric id, is reported as not
    // handled, and the entry is left alone.
    if (!event.target)
        return false;
    auto it = event.target->tag.find("id");
    if (it == event.target->tag.end() || !it->is_number())
        return false;
    choose_row(it->get<int>());
    return true;
}

// One tap chooses, stores and closes the screen. Ids outside 1 to 5 are dropped before the sound
// and the write. Opening the editor stores nothing here, so going back without a tap leaves the
// day's entry as it was.
void MucusScene::choose_row(int id) {
    if (id < 1 || id > 5)
        return;
    core::audiotap();
    core::db_insert(fordate(), "!cm!", id);
    leave();
}

void MucusScene::trashBtnRelease() {
    core::audiotap();
    // Deleting before leave() is enough here, since on_remove only clears away the list and writes
    // nothing back. The value editors need the opposite order, which delete_entry takes care of.
    core::db_delete(fordate(), "!cm!");
    leave();
}

void MucusScene::on_remove(app::RemoveReason) {
    // The list is cleaned up while it is still held; after the reset there would be nothing left
    // to call.
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace day

namespace day {

// ---- Cervix -----------------------------------------------------------------

namespace {

// The order of these rows is the order of the numbers in the stored entry, so swapping two rows
// would change the meaning of entries already in the diary. The same index picks the choices
// below.
const char* const k_cervix_labels[4] = {"lg_cv_position", "lg_cv_openess", "lg_cv_firmness", "lg_cv_feeling"};
// The last row has two choices and the others three. build_editor takes the count from these lists
// for checking stored numbers and for the cell width, so a longer list needs room on the page as
// well.
const std::vector<std::string> k_cervix_choices[4] = {
    {"lg_cv_pos_1", "lg_cv_pos_2", "lg_cv_pos_3"},
    {"lg_cv_op_1", "lg_cv_op_2", "lg_cv_op_3"},
    {"lg_cv_firm1", "lg_cv_firm2", "lg_cv_firm3"},
    {"lg_cv_feel1", "lg_cv_feel2"},
};

} // namespace

std::string CervixScene::title() const {
    return lg("lg_cv_name");
}

std::string CervixScene::title_icon() const {
    return ui::theme50_folder() + "cervix_icon.png";
}

void CervixScene::build_editor(Group& view) {
    // The entry is four numbers joined by stars, with 0 for a row without a choice. 2*0*1*0 means
    // the second choice in the first row, the first choice in the third row and none in the
    // others.
    const std::string stored = core::db_getvalue(fordate(), "!ce!", "0*0*0*0");
    std::vector<std::string> fields;
    std::string field;
    // The added star closes the last field, so no step is needed after the loop: 2*0*1*0 is read
    // as 2*0*1*0* and gives four fields.
    for (char ch : stored + "*") {
        if (ch == '*') {
            fields.push_back(field);
            field.clear();
        } else {
            field += ch;
        }
    }
    const bool modern = ui::is_theme50();
    const bool rtl = l10n::mirrored_layout();
    const double tops[4] = {170, 370, 570, 770};
    for (int row = 0; row < 4; ++row) {
        const int count = static_cast<int>(k_cervix_choices[row].size());
        // Rows missing from a short entry count as 0, and a number beyond the row's choices is set
        // to 0 as well, such as a 3 in the last row, which has two. m_sel therefore holds a
        // drawable choice or none.
        const int n = row < static_cast<int>(fields.size())
                          ? static_cast<int>(core::to_number(fields[row]).value_or(0))
                          : 0;
        m_sel[row] = (n >= 1 && n <= count) ? n : 0;
        // Emptied before new cells are added, so that building the screen again does not leave
        // cells of an earlier view in front of the new ones.
        m_cells[row].clear();
        m_texts[row].clear();

        TextOptions label_options;
        label_options.text = lg(k_cervix_labels[row]);
        label_options.font = app::state().systemFontBold;
        label_options.fontSize = 30 * font_resize();
        TextPtr label = Display::newText(&view, label_options);
        const Rgba lc = ui::rgba(core::theme().listcattext);
        label->setTextColor(lc.r, lc.g, lc.b, 190);
        label->anchorX = rtl ? 1 : 0;
        label->x = rtl ? Display::metrics().contentWidth - 60 : 50;
        label->y = tops[row] - 40;

        // Three cells of 220 or two of 330, 3 apart, make rows of nearly the same width: 666 and
        // 663. With three, the cells start at x 50, 273 and 496.
        const double width = count == 3 ? 220 : 330;
        const double height = modern ? 110 * ui::unstretch_scale() : 110;
        for (int cell = 1; cell <= count; ++cell) {
            const double left = 50 + (cell - 1) * (width + 3);
            auto rect = Display::newRect(&view, left, tops[row], width, height);
            rect->name = "cell " + std::to_string(row + 1) + "-" + std::to_string(cell);
            // The loop counts rows from 0, while tap_cell and the names of the cells count from 1,
            // hence the added one. Row and cell are captured by value because the listener runs
            // long after the loop has ended.
            rect->addTouchListener([this, row, cell](const TouchEvent& e) {
                if (e.phase == TouchPhase::ended)
                    tap_cell(row + 1, cell);
                return true;
            });
            TextOptions o;
            o.text = lg(k_cervix_choices[row][static_cast<std::size_t>(cell - 1)]);
            o.font = app::state().systemFontBold;
            o.fontSize = 30 * font_resize();
            TextPtr t = Display::newText(&view, o);
            t->x = left + width / 2;
            t->y = tops[row] + height / 2;
            m_cells[row].push_back(rect);
            m_texts[row].push_back(t);
        }
        paint_row(row);
    }
}

// Paints the whole row anew, so a cell that has lost the choice goes back to its plain look. Cells
// and texts are parallel lists in which index i stands for choice i + 1; build_editor adds to both
// together.
void CervixScene::paint_row(int row) {
    const bool modern = ui::is_theme50();
    for (std::size_t i = 0; i < m_cells[row].size(); ++i) {
        const bool on = static_cast<int>(i) + 1 == m_sel[row];
        ShapePtr& cell = m_cells[row][i];
        TextPtr& text = m_texts[row][i];
        if (modern) {
            ui::fill_with(*cell, on ? ui::derir().toggleButtonOn : ui::derir().toggleButtonOff);
            const Rgba c = ui::rgba(on ? ui::derir().toggleButtonTextOn : ui::derir().toggleButtonTextOff);
            text->setTextColor(c.r, c.g, c.b, c.a);
        } else {
            if (on)
                cell->setFillColor(255, 0, 0, 255);
            else
                cell->setFillColor(255, 255, 255, 255);
            cell->stroke = {255, 0, 0, 255};
            cell->strokeWidth = 3;
            text->setTextColor(0, 0, 0, 255);
        }
    }
}

void CervixScene::tap_cell(int row, int cell) {
    if (row < 1 || row > 4)
        return;
    // A tap on the chosen cell clears the row, and a tap on another cell replaces the choice, so a
    // row holds one choice at most. The change stays in memory until segiall stores it.
    int& sel = m_sel[row - 1];
    sel = sel == cell ? 0 : cell;
    if (!m_cells[row - 1].empty())
        paint_row(row - 1);
}

// Writes the four choices as one text, or deletes the entry when no row has a choice. It reads
// m_sel and the day key alone, not the cells, so it still works after the view is gone, which
// onKeyEvent depends on.
void CervixScene::segiall() {
    const std::string text = std::to_string(m_sel[0]) + "*" + std::to_string(m_sel[1]) + "*" +
                             std::to_string(m_sel[2]) + "*" + std::to_string(m_sel[3]);
    if (text == "0*0*0*0")
        core::db_delete(fordate(), "!ce!");
    else
        core::db_insert(fordate(), "!ce!", text);
}

void CervixScene::backBtnRelease() {
    // Stored here because on_remove of this editor only drops the cells. A way out that should
    // keep the choices has to call segiall itself, as the key handler and the lock handling do.
    segiall();
    core::audiotap();
    leave();
}

bool CervixScene::onKeyEvent(const Event& event) {
    // Acting on the release alone makes one press count once; the press itself is passed on as not
    // handled.
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    // Menu and back differ only in the scene they lead to. On the simulator the End key takes the
    // place of the back key. Other keys are left to whoever handles them next.
    std::string target;
    if (key == "menu")
        target = menu_scene();
    else if (key == "back" || (app::state().isSimulator && key == "end"))
        target = parent_scene();
    else
        return false;
    removeall();
    // The choices outlive the view; they are stored in the timer before the change.
    after(1, [this, target] {
        segiall();
        app::director().changeScene(target);
    });
    return true;
}

void CervixScene::onSystemEvent(const Event& event) {
    // The lock screen takes over on resume without passing through the
    // editor's ways out; the choices on screen are stored first so they are
    // not lost.
    if (view() && lock_takes_over(event))
        segiall();
    EditorScene::onSystemEvent(event);
}

void CervixScene::on_remove(app::RemoveReason) {
    for (auto& cells : m_cells)
        cells.clear();
    for (auto& texts : m_texts)
        texts.clear();
}

} // namespace day

namespace day {

// ---- Symptoms ---------------------------------------------------------------

std::string symptoms_text(const std::vector<int>& levels) {
    // Joins one piece for each symptom of level 1 to 3, every piece closed by a star. The levels
    // 0, 2, 0, 1 give 2-2*4-1*. Level 0 is left out, so a day without symptoms gives an empty
    // text, which choose_row takes as the sign to delete.
    std::string text;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i] >= 1 && levels[i] <= 3)
            text += std::to_string(i + 1) + "-" + std::to_string(levels[i]) + "*";
    return text;
}

// The way back from symptoms_text: with a count of 4, 2-2*4-1* gives 0, 2, 0, 1. A piece without a
// dash, with a fractional id or with an id outside 1 to count is skipped, so the text cannot write
// beyond the list. A negative count gives an empty list.
std::vector<int> symptoms_levels(const std::string& stored, int count) {
    std::vector<int> levels(static_cast<std::size_t>(std::max(0, count)), 0);
    std::vector<bool> seen(levels.size(), false);
    std::string piece;
    // The added star closes a last piece that has none. After a text that already ends in a star
    // it yields an empty piece, which has no dash and is ignored.
    for (char ch : stored + "*") {
        if (ch != '*') {
            piece += ch;
            continue;
        }
        const auto dash = piece.find('-');
        if (dash != std::string::npos) {
            const auto id = core::to_number(piece.substr(0, dash));
            const auto level = core::to_number(piece.substr(dash + 1));
            if (id && *id >= 1 && *id <= count && *id == std::floor(*id)) {
                const auto index = static_cast<std::size_t>(*id) - 1;
                // The first piece of a symptom decides: 3-1*3-2* gives level 1. It counts as seen
                // even when its level is not valid, so 3-9*3-2* gives 0.
                if (!seen[index]) {
                    seen[index] = true;
                    levels[index] =
                        (level && (*level == 1 || *level == 2 || *level == 3)) ? static_cast<int>(*level) : 0;
                }
            }
        }
        piece.clear();
    }
    return levels;
}

namespace {

// The pictures of one level in either look. w and h give the size of the theme 50 picture before
// fit60 reduces it; the classic picture is drawn at the size of its file. The table below is
// indexed by level, 0 to 3.
struct LevelPicture {
    const char* classic;
    const char* modern;
    double w, h;
};
const LevelPicture k_levels[4] = {
    {"graphics/theme0/symptoms_c0.png", "dot.png", 16, 16},
    {"graphics/theme0/symptoms_c1.png", "symptoms_icon.png", 73, 162},
    {"graphics/theme0/symptoms_c2.png", "symptoms_icon_x2.png", 146, 162},
    {"graphics/theme0/symptoms_c3.png", "symptoms_icon_x3.png", 219, 162},
};

// Reduces a size to 60 on its longer side, keeps the proportions and does not enlarge. 73 by 162
// becomes about 27 by 60, 219 by 162 becomes 60 by about 44.4, and 16 by 16 stays.
std::pair<double, double> fit60(double w, double h) {
    const double longer = std::max(w, h);
    if (longer <= 60)
        return {w, h};
    return {w * 60 / longer, h * 60 / longer};
}

} // namespace

std::string SymptomsScene::title() const {
    return lg("lg_d_symptoms");
}

std::string SymptomsScene::title_icon() const {
    return ui::theme50_folder() + "symptoms_icon.png";
}

void SymptomsScene::build_editor(Group& view) {
    // The screen starts with taps changing levels. A touch on a rename icon switches the mode, and
    // building anew brings it back to this state.
    m_mode = Mode::choose;
    const auto& names = l10n::option_lists().mySymptoms;
    // The names are keyed by symptom number, so the last key, not the number of names, gives the
    // length needed: keys 1, 2 and 5 make 5 rows. Levels and rows then share one numbering, with
    // symptom id at index id - 1.
    const int count = names.empty() ? 0 : names.rbegin()->first;
    m_levels = symptoms_levels(core::db_getvalue(fordate(), "!sy!", ""), count);
    const bool modern = ui::is_theme50();
    const std::string folder = modern ? ui::theme50_folder() : std::string("graphics/theme0/");
    ui::tableView::ListOptions options;
    for (int id = 1; id <= count; ++id)
        options.data.push_back({{"title", l10n::option_entry(names, id)},
                                {"id", id},
                                {"idtask", id},
                                {"value", m_levels[static_cast<std::size_t>(id - 1)]}});
    options.defaultImage = folder + "listItemBg.png";
    options.over = folder + "listItemBg_over.png";
    options.onRelease = [this](const TouchEvent& e) { return listButtonRelease(e); };
    options.top = 100;
    options.bottom = 100;
    options.preventCategoryHeaders = true;
    options.backgroundColor = ui::rgba(core::theme().listbackcolor);
    options.useDefaultCells = true;
    options.callback = [this](const Json& row) { return build_row(row); };
    m_list = ui::tableView::newList(std::move(options));
    if (m_list && m_list->group())
        view.insert(2, m_list->group());

    // The label above the column of rename icons: the first word of the text.
    std::string label = lg("lg_um_rendel");
    // Blanks at both ends are trimmed before the cut at the first blank; otherwise a leading blank
    // would give an empty word. A text of blanks alone, or no text, leaves the label empty.
    const auto first = label.find_first_not_of(' ');
    label = first == std::string::npos ? std::string()
                                       : label.substr(first, label.find_last_not_of(' ') - first + 1);
    if (const auto blank = label.find(' '); blank != std::string::npos)
        label = label.substr(0, blank);
    TextOptions o;
    o.text = label;
    o.font = app::state().systemFontBold;
    o.fontSize = 18 * font_resize();
    TextPtr t = Display::newText(&view, o);
    const Rgba lc = ui::rgba(core::theme().listcattext);
    t->setTextColor(lc.r, lc.g, lc.b, 190);
    t->anchorY = 0;
    if (l10n::mirrored_layout())
        t->x = 50;
    else if (modern)
        t->x = ui::min_vis_x() + ui::visible_width() * 0.9;
    else
        t->x = Display::metrics().contentWidth - t->width() + 20;
    // Theme 50: the label's bottom sits on the lower edge of the title bar,
    // which is 101 high there, under the trash icon rather than over it.
    t->y = modern ? 101 - t->height() : 100;
    t->name = "rename label";
}

ObjectPtr SymptomsScene::build_row(const Json& row) {
    const bool modern = ui::is_theme50();
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    const double cw = Display::metrics().contentWidth;
    const core::ThemeColours& th = core::theme();
    // The level is used as an index into the four pictures, so a value outside 0 to 3 in the
    // record is pulled to the nearest end first.
    const int level = std::clamp(row.value("value", 0), 0, 3);
    const LevelPicture& pic = k_levels[level];
    GroupPtr group = Display::newGroup();
    ImagePtr image;
    double image_w = 60;
    if (modern) {
        const auto [iw, ih] = fit60(pic.w, pic.h);
        image =
            Display::newImageRect(group.get(), ui::theme50_folder() + pic.modern, Folder::Resource, iw, ih);
        image->x = rtl ? cw - w * 0.1 : w * 0.1;
        image->y = 45;
        ui::fill_with(*image, ui::derir().listItemOn);
        image_w = iw;
    } else {
        image = Display::newImage(group.get(), pic.classic, Folder::Resource);
        image->anchorY = 0;
        image->x = rtl ? cw - 100 : 100;
        image->y = 0;
        image_w = image->width();
    }
    image->name = "level";
    TextOptions o;
    o.text = row.value("title", std::string());
    o.font = app::state().systemFontBold;
    o.fontSize = 32 * font_resize();
    TextPtr t = Display::newText(group.get(), o);
    const Rgba colour =
        modern ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor)) : ui::rgba(th.listtextcolor);
    t->setTextColor(colour.r, colour.g, colour.b, colour.a);
    // The classic title starts 80 after the width of the level's picture, so a picture 100 wide
    // puts it at 180. Theme 50 gives the titles a fixed column at 15% of the width. In a mirrored
    // layout the same distance is taken from the right edge.
    const double x = modern ? w * 0.15 : image_w + 80;
    t->anchorX = rtl ? 1 : 0;
    t->x = rtl ? cw - x : x;
    t->y = modern ? 45 : 50;
    t->name = "title";
    if (app::state().renamesymptoms == "1") {
        ImagePtr icon =
            modern ? Display::newImageRect(group.get(), ui::theme50_folder() + "edit_icon.png",
                                           Folder::Resource, 51.2, 50.8)
                   : Display::newImage(group.get(), "graphics/theme0/rename_btn.png", Folder::Resource);
        const double ix = modern ? w * 0.9 : 720;
        icon->x = rtl ? cw - ix : ix;
        icon->y = modern ? 45 : 50;
        if (modern)
            ui::fill_with(*icon, ui::derir().listArrows);
        // The scale is negated and not set to -1, so a scale the picture already has is kept while
        // the icon is turned to face the other way.
        if (rtl)
            icon->xScale = -icon->xScale;
        icon->name = "rename";
        // The icon only notes what the touch means. Because it returns false, the row still gets
        // the touch, and its release reaches choose_row with the row's id, where the mode decides
        // between renaming and the next level.
        icon->addTouchListener([this](const TouchEvent&) {
            m_mode = Mode::rename;
            return false; // the row underneath gets the touch too
        });
    }
    return group;
}

bool SymptomsScene::listButtonRelease(const TouchEvent& event) {
    if (!event.target)
        return false;
    auto it = event.target->tag.find("id");
    if (it == event.target->tag.end() || !it->is_number())
        return false;
    choose_row(it->get<int>());
    return true;
}

// Exchanges the level picture of a row on screen without rebuilding the list. It finds the row by
// the id in its tag, then looks one group deeper for the object named level, and stops after the
// first exchange. Without a list, or when the row is not built, it changes nothing.
void SymptomsScene::changeimg(int id, int level) {
    if (!m_list)
        return;
    // The row is drawn again from its record when it is next built; the
    // built row takes its new picture now.
    for (int pos = 1; pos <= m_list->row_count(); ++pos) {
        GroupPtr row = m_list->row_at(pos);
        if (!row || row->tag.value("id", 0) != id)
            continue;
        for (int i = 1; i <= row->numChildren(); ++i) {
            ObjectPtr child = row->child(i);
            if (child->kind() == DisplayObject::Kind::Group)
                for (int j = 1; j <= std::static_pointer_cast<Group>(child)->numChildren(); ++j) {
                    ObjectPtr inner = std::static_pointer_cast<Group>(child)->child(j);
                    if (inner->name == "level") {
                        // The place is copied from the old picture, since build_row worked it out
                        // from theme and layout direction. It has to be read before the old
                        // picture is removed.
                        const double x = inner->x, y = inner->y;
                        auto parent = std::static_pointer_cast<Group>(child);
                        const LevelPicture& pic = k_levels[level];
                        ImagePtr img;
                        if (ui::is_theme50()) {
                            const auto [iw, ih] = fit60(pic.w, pic.h);
                            img = Display::newImageRect(nullptr, ui::theme50_folder() + pic.modern,
                                                        Folder::Resource, iw, ih);
                            ui::fill_with(*img, ui::derir().listItemOn);
                        } else {
                            img = Display::newImage(nullptr, pic.classic, Folder::Resource);
                            // The same anchor as in build_row. The copied y refers to the top edge
                            // on the classic page, so a centred picture would sit too high.
                            img->anchorY = 0;
                        }
                        img->x = x;
                        img->y = y;
                        img->name = "level";
                        inner->removeSelf();
                        // The new picture takes the index of the old one, so the drawing order
                        // inside the row stays the same, and the name set above lets the next tap
                        // find it.
                        parent->insert(j, img);
                        return;
                    }
                }
        }
    }
}

void SymptomsScene::choose_row(int id) {
    // m_levels has one place for each row, so this check also protects the index id - 1 used
    // below.
    if (id < 1 || id > static_cast<int>(m_levels.size()))
        return;
    core::audiotap();
    if (m_mode == Mode::rename) {
        // In rename mode the tap leaves the level alone. The name and the number are put down
        // before the scene changes, because the name editor fills its field from the one and
        // builds its storage key from the other.
        removeall();
        handover().symptdummywert = l10n::option_entry(l10n::option_lists().mySymptoms, id);
        handover().symptdummyid = id;
        app::director().changeScene("pelun-changesymptomname");
        return;
    }
    int& level = m_levels[static_cast<std::size_t>(id - 1)];
    // Each tap goes one level up and wraps round: 0, 1, 2, 3 and then 0 again.
    level = (level + 1) % 4;
    changeimg(id, level);
    const std::string text = symptoms_text(m_levels);
    // Each tap is stored at once, so this editor has nothing left to store in on_remove. When the
    // last symptom returns to 0 the text is empty, and the delete that follows keeps an empty
    // entry from staying behind.
    core::db_insert(fordate(), "!sy!", text);
    if (text.empty())
        core::db_delete(fordate(), "!sy!");
}

void SymptomsScene::trashBtnRelease() {
    core::audiotap();
    // The levels in memory are not cleared, but on_remove does not write them, so the entry stays
    // deleted when the screen closes.
    core::db_delete(fordate(), "!sy!");
    leave();
}

void SymptomsScene::on_remove(app::RemoveReason) {
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

// ---- Symptom names ----------------------------------------------------------

std::string ChangeSymptomNameScene::title_icon() const {
    return ui::theme50_folder() + "symptoms_icon.png";
}

void ChangeSymptomNameScene::build_editor(Group& view) {
    const bool modern = ui::is_theme50();
    const core::ThemeColours& th = core::theme();
    Rgba page = ui::rgba(th.listpageback);
    if (page.r == 255) {
        auto back =
            Display::newRect(&view, 0, 0, Display::metrics().contentWidth, Display::metrics().contentHeight);
        back->setFillColor(page.r - 20, page.g - 20, page.b - 20, page.a);
        view.insert(2, back);
    }
    const Rgba lc = ui::rgba(th.listcattext);
    const double cw = Display::metrics().contentWidth;
    // Draws a small caption. The anchor says which point of the text x refers to: 0 the left end,
    // 1 the right end, 0.5 the middle. It captures by reference, which is fine as long as it is
    // used inside this method alone.
    auto text = [&](const std::string& s, double x, double y, double anchor) {
        TextOptions o;
        o.text = s;
        o.font = app::state().systemFontBold;
        o.fontSize = 24 * font_resize();
        TextPtr t = Display::newText(&view, o);
        t->setTextColor(lc.r, lc.g, lc.b, 190);
        t->anchorX = anchor;
        t->x = x;
        t->y = y;
        return t;
    };
    if (l10n::mirrored_layout())
        text("Symptom Name", cw - 60, 120, 1);
    else
        text("Symptom Name", 50, 120, 0);
    m_field = native::newTextField(50, 150, 680, 80);
    m_field->fontSize = 48;
    if (modern)
        m_field->setTextColor(lc.r, lc.g, lc.b, lc.a);
    m_field->setText(handover().symptdummywert);
    m_field->name = "symptom name";
    native::setKeyboardFocus(m_field);
    text("Remove name = get back original name", ui::min_vis_x() + ui::visible_width() / 2, 280, 0.5);

    TextOptions o;
    o.text = "Change Symptom";
    o.font = app::state().systemFontBold;
    o.fontSize = 24 * font_resize();
    double cx = 0, cy = 0, bw = 400, bh = 84;
    Rgba text_colour = lc;
    text_colour.a = 190;
    ObjectPtr face;
    if (modern) {
        cx = ui::min_vis_x() + ui::visible_width() / 2;
        cy = 150 + 80 + 160;
        bw = ui::visible_width() * 0.4;
        bh = ui::visible_width() * 0.1;
        // A text without a parent is made just to measure the caption in the current font size,
        // and is removed again. With a visible width of 768 the button starts at 307.2 wide; a
        // caption of 320 does not fit, so the button grows to 352.
        TextPtr probe = Display::newText(nullptr, o);
        if (probe->width() > bw)
            bw = probe->width() * 1.1;
        probe->removeSelf();
        auto rect = Display::newRect(&view, cx - bw / 2, cy - bh / 2, bw, bh);
        ui::fill_with(*rect, ui::derir().confirmButton);
        text_colour = ui::rgba(ui::derir().confirmButtonText);
        face = rect;
    } else {
        cx = 320 + 64 * 3 / 2.0;
        cy = 380 + 30;
        ImagePtr bg = Display::newImageRect(&view, th.listbtn, Folder::Resource, 128 * 3, 60 * 1.4);
        bg->x = cx;
        bg->y = cy;
        face = bg;
    }
    TextPtr label = Display::newText(&view, o);
    label->setTextColor(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
    label->anchorX = 0.5;
    label->anchorY = 0.5;
    label->x = cx;
    label->y = cy;
    // The listener belongs to the button's face. The label drawn over it has no listener, so a
    // touch on the words goes through to the face.
    ObjectPtr button = face;
    button->name = "confirm";
    button->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            confirm();
        return true;
    });
}

// Keeps an own name for the current user under a key made from the symptom's number: 7 gives
// !syn7!. A typed name also goes into the names in memory, so the symptom list shows it on its
// next build. Without a number from 1 up nothing is stored.
void ChangeSymptomNameScene::store_name(const std::string& name) {
    const int id = handover().symptdummyid;
    if (id < 1)
        return;
    const std::string& user = core::prefs().actuserid;
    const std::string key = "!syn" + std::to_string(id) + "!";
    auto& names = l10n::option_lists().mySymptoms;
    if (name.empty()) {
        // The list in memory holds the own name in place of the language's, so the original has to
        // be loaded again. The stored name goes first; then the language is set anew, and the
        // user's remaining own names are laid over it. In another order the dropped name could
        // return or the others be lost.
        core::db_deletepref(user, key);
        l10n::setlg_auto();
        l10n::apply_own_symptom_names(user);
        return;
    }
    names[id] = name;
    core::db_insertpref(user, key, name);
}

void ChangeSymptomNameScene::confirm() {
    if (!m_field)
        return;
    // Read before leave(), which takes the screen down and with it the field.
    const std::string name = m_field->text();
    store_name(name);
    leave();
}

void ChangeSymptomNameScene::backBtnRelease() {
    // Leaves without storing. on_remove only closes the field, so a typed name is kept by the
    // confirm button or by a lock, not by going back.
    leave();
}

void ChangeSymptomNameScene::close_field() {
    // The check makes a second call harmless: after a lock has closed the field, on_remove calls
    // this again and finds it gone.
    if (!m_field)
        return;
    if (native::keyboardFocus() == m_field)
        native::setKeyboardFocus(nullptr);
    m_field->removeSelf();
    m_field.reset();
}

void ChangeSymptomNameScene::onSystemEvent(const Event& event) {
    // The lock screen takes over on resume without passing through the
    // screen's confirm; a name being typed is stored first so it is not lost.
    if (m_field && lock_takes_over(event)) {
        // Only a typed name is kept; an emptied field is not taken as
        // a wish to drop the own name.
        const std::string typed = m_field->text();
        if (!typed.empty() && typed != handover().symptdummywert)
            store_name(typed);
        close_field();
    }
    EditorScene::onSystemEvent(event);
}

void ChangeSymptomNameScene::on_remove(app::RemoveReason) {
    close_field();
}

} // namespace day

namespace day {

// ---- Temperature ----------------------------------------------------------------

namespace {

// Goes through the text form, so the number kept in memory is the very number that the two-decimal
// text shows and stores.
double round2(double v) {
    return core::to_number(add_zeros(v, 2)).value_or(v);
}

// The factor is five ninths: 99.5 gives 67.5 times the factor, which is 37.5, and 98.6 gives 37.
double f_to_c(double f) {
    return round2((f - 32) * 0.5555555555555556);
}

// The diary holds Fahrenheit whichever unit is shown, so this is used on the way to the database
// and f_to_c on the way back. 36.55 is stored as 97.79, which opens as 36.55 again.
double c_to_f(double c) {
    return round2(c * 9 / 5 + 32);
}

} // namespace

std::string TempScene::title() const {
    return lg("lg_tempfull");
}

std::string TempScene::title_icon() const {
    return ui::theme50_folder() + "temp.png";
}

// The limits are set in Fahrenheit and converted when Celsius is shown, so they mean the same
// temperature in both units: 94 to 104 becomes 34.44 to 40.
double TempScene::lowest() const {
    return m_celsius ? f_to_c(94) : 94;
}

double TempScene::highest() const {
    return m_celsius ? f_to_c(104) : 104;
}

std::string TempScene::value_text() const {
    return m_shown;
}

// Takes the bare number and keeps the label and the entry field in step. The unit goes to the
// label alone, so that the field can be read as a number. backBtnRelease and on_remove rely on
// this: the field holds the current value even when nobody has typed.
void TempScene::show(const std::string& number) {
    m_shown = (m_celsius ? number : core::numbersToLang(number)) + unit_text();
    if (m_text)
        m_text->setText(m_shown);
    if (m_field)
        m_field->setText(number);
}

// Rounds, shows and stores in one step. In Celsius the rounded value is converted for the diary:
// 36.6 is stored as 97.88. In Fahrenheit the shown text itself is stored.
void TempScene::save(double value) {
    const std::string text = add_zeros(value, 2);
    m_value = round2(value);
    show(text);
    core::db_insert(fordate(), "!ba!", m_celsius ? add_zeros(c_to_f(m_value), 2) : text);
}

void TempScene::build_editor(Group& view) {
    // Remembers the temperature statistics as the way back when the editor was opened from there.
    // A different previous scene, or none, leads back to the day screen.
    const auto previous = app::director().getPrevScene();
    m_back = previous && *previous == "pelun-stat-temp" ? "pelun-stat-temp" : "pelun-chday";
    m_celsius = core::prefs().temperature != "0";
    m_moved = false;
    // The day's own entry comes first, then the value from db_templatest, and 99.5 when the text
    // found is not a number. The number is Fahrenheit up to this point and is converted once, so
    // m_value holds the shown unit from here on.
    const std::string stored = core::db_getvalue(fordate(), "!ba!", core::db_templatest(fordate()));
    double f = core::to_number(stored).value_or(99.5);
    m_value = m_celsius ? f_to_c(f) : round2(f);
    const bool modern = ui::is_theme50();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    const Rgba text_colour =
        modern ? ui::rgba(ui::derir().sliderValueText) : ui::rgba(core::theme().listtextcolor);

    // A release on the free page ends typing in both looks. The classic page then passes the touch
    // on as a swipe or tap; under theme 50 the touch ends here, because the joystick changes the
    // value there.
    auto background = touch_area(view, [this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            close_keyboard();
        return ui::is_theme50() ? true : touch(e);
    });
    if (!modern) {
        const double bottom = Display::metrics().contentHeight - app::state().bannerHeight;
        ImagePtr rainbow = Display::newImageRect(&view, "graphics/theme0/scrollrainbow.png", Folder::Resource,
                                                 ui::visible_width(), bottom - 260);
        rainbow->x = cx;
        rainbow->y = 260 + (bottom - 260) / 2;
        TextOptions o;
        o.text = lg("lg_swipeupdown");
        o.fontSize = 30 * font_resize();
        TextPtr hint = Display::newText(&view, o);
        hint->x = cx;
        hint->y = 565;
    }
    TextOptions hint_options;
    hint_options.text = lg("lg_tapToEdit");
    hint_options.fontSize = 22 * font_resize();
    TextPtr edit_hint = Display::newText(&view, hint_options);
    edit_hint->setTextColor(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
    edit_hint->x = cx;
    edit_hint->y = 125;
    edit_hint->name = "edit hint";

    m_text = value_label(view, cx, 195, 60 * font_resize(), text_colour);
    m_text->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::began)
            open_entry();
        return true;
    });
    ImagePtr edit =
        Display::newImageRect(&view, ui::theme50_folder() + "edit_icon.png", Folder::Resource, 51.2, 50.8);
    edit->x = ui::min_vis_x() + ui::visible_width() - 90;
    edit->y = 195;
    ui::fill_with(*edit, modern ? ui::derir().listArrows : core::theme().listtextcolor);
    edit->name = "edit";
    edit->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            open_entry();
        return true;
    });

    // Made at once but hidden. show() fills it with each new value, so open_entry() only has to
    // reveal it, and the user starts from the current number.
    m_field = native::newTextField(cx - 150, 160, 220, 70);
    m_field->inputType = native::InputType::decimal;
    m_field->fontSize = 40;
    m_field->isVisible = false;
    m_field->name = "temperature entry";
    // Both ways of finishing lead to entry_ended. While typing goes on, the joystick follows only
    // numbers inside the limits: on the way to 36.6 the first digit, 3, lies below 34.44 and moves
    // nothing.
    m_field->addUserInputListener([this](const Event& e) {
        const std::string phase = e.text("phase");
        if (phase == "ended" || phase == "submitted")
            entry_ended(e.text("text"));
        else if (phase == "editing" && m_joystick) {
            const auto v = core::to_number(e.text("text"));
            if (v && *v >= lowest() && *v <= highest())
                m_joystick->updateValue(*v);
        }
        return true;
    });
    TextOptions unit_options;
    unit_options.text = unit_text();
    unit_options.fontSize = 40 * font_resize();
    m_unit_label = Display::newText(&view, unit_options);
    m_unit_label->setTextColor(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
    m_unit_label->x = cx + 120;
    m_unit_label->y = 195;
    m_unit_label->isVisible = false;

    if (modern) {
        ui::JoystickOptions options;
        options.parent = &view;
        options.startValue = m_value;
        options.minValue = lowest();
        options.maxValue = highest();
        // The step fits the decimals joystick_step shows: hundredths in Celsius, tenths in
        // Fahrenheit. A finer step in Fahrenheit would be rounded away again.
        const double step = m_celsius ? 0.01 : 0.1;
        options.increments = {step, step, step, step, step};
        options.marks.topString = label_or("lg_warmer", "Warmer");
        options.marks.bottomStr = label_or("lg_colder", "Colder");
        options.moveCallback = [this](double v) { joystick_step(v); };
        m_joystick = ui::Joystick::create(options);
        if (m_joystick && m_joystick->group()) {
            m_joystick->group()->x = cx;
            m_joystick->group()->y = ui::min_vis_y() + ui::visible_height() * 0.55;
        }
    }
    (void)background;
    // Opening stores the start value, so a day without an entry gets one as soon as the editor
    // appears. It stands last because save() fills the label and the field made above.
    save(m_value);
}

bool TempScene::touch(const TouchEvent& e) {
    const double step = m_celsius ? 0.18 : 0.1;
    switch (e.phase) {
    case TouchPhase::began:
        m_start_y = e.y;
        m_start_value = m_value;
        m_moved = false;
        break;
    case TouchPhase::moved:
        m_moved = true;
        // A drag of 2000 makes one degree, so 200 upward turns 98.6 into 98.7. It is counted from
        // the start of the drag, rounded to two decimals and then held within the limits.
        m_value = std::clamp(round2(m_start_value - (e.y - m_start_y) / 2000), lowest(), highest());
        show(add_zeros(m_value, 2));
        break;
    case TouchPhase::ended:
        // Without a move the touch is a tap: its upper zone adds a step and its lower zone takes
        // one off, with a neutral strip around the hint text. After a drag m_value is already
        // right. Both cases go on to the save below.
        if (!m_moved) {
            if (e.y > 220 && e.y < 550)
                m_value = round2(m_value + step);
            else if (e.y > 580 && e.y < 880)
                m_value = round2(m_value - step);
            m_value = std::clamp(m_value, lowest(), highest());
        }
        save(m_value);
        break;
    default:
        break;
    }
    return true;
}

// Called while the joystick is held, so it shows each value without writing to the database. The
// value is stored when on_remove reads it back from the field on the way out.
void TempScene::joystick_step(double value) {
    value = std::clamp(value, lowest(), highest());
    close_keyboard();
    // Fahrenheit steps show one decimal, Celsius steps two.
    const std::string text = add_zeros(value, m_celsius ? 2 : 1);
    // Read back from the shown text, so the number held is the number on screen: 98.64 in
    // Fahrenheit shows and holds 98.6.
    m_value = core::to_number(text).value_or(value);
    show(text);
}

// Puts the field and the unit in the place of the label, which carries its own unit; entry_ended
// turns this round again.
void TempScene::open_entry() {
    if (!m_field)
        return;
    if (m_text)
        m_text->isVisible = false;
    m_field->isVisible = true;
    if (m_unit_label)
        m_unit_label->isVisible = true;
}

void TempScene::close_keyboard() {
    // The focus is taken away only while this field has it, so a keyboard belonging to something
    // else is not closed.
    if (m_field && native::keyboardFocus() == m_field)
        native::setKeyboardFocus(nullptr);
}

void TempScene::range_alert() {
    native::showAlert(lg("lg_alert_title"),
                      lg("lg_alert_message") + " " + core::number_text(lowest()) + " " + lg("lg_alert_to") +
                          " " + core::number_text(highest()) + " " + unit_text(),
                      {lg("lg_ok")});
}

// Brings the label back and then judges the text. If it is not a number, the current value is
// saved again, which also refills the field. A number outside the limits brings the alert and the
// lowest value: in Celsius, 98.6 lies above 40. Another number is saved and the joystick follows
// it.
void TempScene::entry_ended(const std::string& text) {
    close_keyboard();
    if (m_field)
        m_field->isVisible = false;
    if (m_unit_label)
        m_unit_label->isVisible = false;
    if (m_text)
        m_text->isVisible = true;
    const auto v = core::to_number(text);
    if (!v) {
        save(m_value);
        return;
    }
    if (*v < lowest() || *v > highest()) {
        range_alert();
        // The lowest value is shown but not stored at this point. It reaches the diary when the
        // editor closes, unless another value is entered before that.
        m_value = lowest();
        show(add_zeros(m_value, 2));
        return;
    }
    save(*v);
    if (m_joystick)
        m_joystick->updateValue(m_value);
}

void TempScene::backBtnRelease() {
    close_keyboard();
    // The field is asked before m_value, since a number typed there may not have been taken over
    // yet. Outside the limits the editor stays open with the lowest value; otherwise leave() has
    // on_remove store the typed number.
    const auto typed = m_field ? core::to_number(m_field->text()) : std::nullopt;
    const double v = typed.value_or(m_value);
    if (v < lowest() || v > highest()) {
        range_alert();
        m_value = lowest();
        show(add_zeros(m_value, 2));
        return;
    }
    core::audiotap();
    leave();
}

void TempScene::trashBtnRelease() {
    close_keyboard();
    // Closing the editor saves the value once more through on_remove; delete_entry removes the
    // entry after that, so it stays gone.
    delete_entry("!ba!");
}

void TempScene::onSystemEvent(const Event& event) {
    // The lock screen leaves nothing of the editor behind, its entry field
    // included; the value saved last stays stored.
    if (m_field && lock_takes_over(event)) {
        close_keyboard();
        m_field->removeSelf();
        // Clearing the pointer matters: with the field gone, on_remove falls back to m_value, and
        // show() and close_keyboard() skip the field.
        m_field.reset();
    }
    EditorScene::onSystemEvent(event);
}

void TempScene::on_remove(app::RemoveReason) {
    // Every way out stores the typed number, else the current value.
    const auto typed = m_field ? core::to_number(m_field->text()) : std::nullopt;
    // Saved while the label and the field are still held, because save() fills both. After that
    // the field gives up the focus, is removed as a native object and the references are dropped.
    save(typed.value_or(m_value));
    close_keyboard();
    if (m_field)
        m_field->removeSelf();
    m_field.reset();
    m_text.reset();
    m_unit_label.reset();
    m_joystick.reset();
}

} // namespace day

namespace day {

// ---- Weight -----------------------------------------------------------------

namespace {

// The older stored form "11 st 7 lbs": the first and third fields, each
// where it is a number.
std::optional<double> read_stone_text(const std::string& text) {
    // Splits at blanks. The blank added to the text closes the last field, and blanks in a row
    // make no empty fields. 11 st 7 lbs gives four fields, of which the first and third count: 11
    // * 14 + 7 = 161 pounds.
    std::vector<std::string> fields;
    std::string field;
    for (char ch : text + " ") {
        if (ch == ' ') {
            if (!field.empty())
                fields.push_back(field);
            field.clear();
        } else {
            field += ch;
        }
    }
    if (fields.empty())
        return std::nullopt;
    // Starts at 0 and adds what can be read, so a text with fields but no usable number gives 0.
    // No result at all is returned just for a text that is empty or blank.
    double pounds = 0;
    if (auto st = core::to_number(fields[0]))
        pounds += *st * 14;
    if (fields.size() > 2)
        if (auto lb = core::to_number(fields[2]))
            pounds += *lb;
    return pounds;
}

} // namespace

std::string WeightScene::title() const {
    return lg("lg_weight");
}

std::string WeightScene::title_icon() const {
    return ui::theme50_folder() + "weight.png";
}

// The weight is held as text, so that it is shown with the digits it was typed or formatted with.
// Arithmetic and range checks go through this method, which takes a text that is not a number as
// 0.
double WeightScene::number() const {
    return core::to_number(m_held).value_or(0);
}

// The text is in kilograms when that is the unit and in pounds for the other two; stone is worked
// out for display alone. The entry field gets the bare number, except in stone, where it gets the
// same text as the label.
void WeightScene::show(const std::string& held) {
    // Set before the switch, because the stone case reads the weight through number(), which works
    // from m_held.
    m_held = held;
    std::string field_text = held;
    switch (m_unit) {
    case Unit::kilograms:
        m_shown = held + " kg";
        break;
    case Unit::pounds:
        m_shown = core::numbersToLang(held) + " lb";
        break;
    case Unit::stone:
        m_shown = pounds_to_stone(number());
        field_text = m_shown;
        break;
    }
    if (m_text)
        m_text->setText(m_shown);
    if (m_field)
        m_field->setText(field_text);
}

// Shows the weight and stores it, or deletes the day's entry when the text is empty. show() has to
// come first, since the kilogram branch converts number(), which would still give the previous
// weight.
void WeightScene::save(const std::string& held) {
    if (held.empty()) {
        core::db_delete(fordate(), "!we!");
        return;
    }
    show(held);
    // The diary holds pounds for each unit. Kilograms are converted with one decimal, so 70 is
    // stored as 154.3; in stone the held text is pounds already and goes in unchanged.
    if (m_unit == Unit::kilograms)
        core::db_insert(fordate(), "!we!", add_zeros(number() / 0.45359237, 1));
    else
        core::db_insert(fordate(), "!we!", held);
}

void WeightScene::build_editor(Group& view) {
    const auto previous = app::director().getPrevScene();
    // Going back leads to the weight statistics when the editor was opened from there, and
    // otherwise to the day screen.
    m_back = previous && *previous == "pelun-stat-weight" ? "pelun-stat-weight" : "pelun-chday";
    const std::string& setting = core::prefs().weight;
    // Setting 0 means pounds and 1 kilograms; another text, an empty one included, is taken as
    // stone.
    m_unit = setting == "0" ? Unit::pounds : setting == "1" ? Unit::kilograms : Unit::stone;
    m_moved = false;
    std::string stored = core::db_getvalue(fordate(), "!we!", "");
    // A day without its own entry starts from the weight db_weightlatest gives, or from 166 pounds
    // when that is empty or 0. A text that is not a number counts as 1 in this test, so a weight
    // in the older stone form is let through to be read below.
    if (core::db_ifset(fordate(), "!we!") != 1) {
        stored = core::db_weightlatest(fordate());
        if (stored.empty() || core::to_number(stored).value_or(1) == 0)
            stored = "166.00";
    }
    // A plain number is tried first and the stone form second. 166 stays in place when neither can
    // be read.
    double pounds = 166;
    if (auto n = core::to_number(stored))
        pounds = *n;
    else if (auto st = read_stone_text(stored))
        pounds = *st;
    // From here on the weight is held in the shown unit: 200 pounds become 90.7 in kilograms and
    // stay 200 for both pounds and stone.
    m_held = m_unit == Unit::kilograms ? add_zeros(pounds * 0.45359237, 1) : core::number_text(pounds);

    const bool modern = ui::is_theme50();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    const Rgba text_colour =
        modern ? ui::rgba(ui::derir().sliderValueText) : ui::rgba(core::theme().listtextcolor);
    // In both looks a release on the free page ends typing. Swipes and taps change the weight on
    // the classic page alone; theme 50 leaves that to the joystick.
    touch_area(view, [this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            close_keyboard();
        return ui::is_theme50() ? true : touch(e);
    });
    if (!modern) {
        const double bottom = Display::metrics().contentHeight - app::state().bannerHeight;
        ImagePtr rainbow = Display::newImageRect(&view, "graphics/theme0/scrollrainbow.png", Folder::Resource,
                                                 ui::visible_width(), bottom - 260);
        rainbow->x = cx;
        rainbow->y = 260 + (bottom - 260) / 2;
        TextOptions o;
        o.text = lg("lg_swipeupdown");
        o.fontSize = 30 * font_resize();
        TextPtr hint = Display::newText(&view, o);
        hint->x = cx;
        hint->y = 565;
    }
    TextOptions hint_options;
    hint_options.text = lg("lg_tapToEdit");
    hint_options.fontSize = 22 * font_resize();
    TextPtr edit_hint = Display::newText(&view, hint_options);
    edit_hint->setTextColor(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
    edit_hint->x = cx;
    edit_hint->y = 125;
    m_text = value_label(view, cx, 195, 60 * font_resize(), text_colour);
    m_text->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::began)
            open_entry();
        return true;
    });
    ImagePtr edit =
        Display::newImageRect(&view, ui::theme50_folder() + "edit_icon.png", Folder::Resource, 51.2, 50.8);
    edit->x = ui::min_vis_x() + ui::visible_width() - 90;
    edit->y = 195;
    ui::fill_with(*edit, modern ? ui::derir().listArrows : core::theme().listtextcolor);
    edit->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            open_entry();
        return true;
    });
    m_field = native::newTextField(cx - 150, 160, 220, 70);
    m_field->inputType = native::InputType::decimal;
    m_field->fontSize = 40;
    m_field->isVisible = false;
    m_field->name = "weight entry";
    m_field->addUserInputListener([this](const Event& e) {
        const std::string phase = e.text("phase");
        if (phase == "ended" || phase == "submitted")
            entry_ended(e.text("text"));
        else if (phase == "editing" && m_joystick) {
            if (auto v = core::to_number(e.text("text"))) {
                // In stone a typed number means stones, while the joystick runs in pounds: 11.5
                // becomes 161. The range check comes after this, so the limits are compared in the
                // held unit.
                const double value = m_unit == Unit::stone ? *v * 14 : *v;
                if (value >= lowest() && value <= highest())
                    m_joystick->updateValue(value);
            }
        }
        return true;
    });
    TextOptions unit_options;
    unit_options.text = m_unit == Unit::kilograms ? " kg" : m_unit == Unit::pounds ? " lb" : " st";
    unit_options.fontSize = 40 * font_resize();
    m_unit_label = Display::newText(&view, unit_options);
    m_unit_label->setTextColor(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
    m_unit_label->x = cx + 120;
    m_unit_label->y = 195;
    m_unit_label->isVisible = false;
    if (modern) {
        ui::JoystickOptions options;
        options.parent = &view;
        // Start value and limits are in the held unit, which is kilograms or, for both pounds and
        // stone, pounds. updateValue therefore has to be given the same unit later on.
        options.startValue = number();
        options.minValue = lowest();
        options.maxValue = highest();
        options.increments = {0.1, 0.1, 0.1, 0.5, 1};
        options.marks.topString = label_or("lg_higher", "Higher");
        options.marks.bottomStr = label_or("lg_lower", "Lower");
        options.moveCallback = [this](double v) { joystick_step(v); };
        m_joystick = ui::Joystick::create(options);
        if (m_joystick && m_joystick->group()) {
            m_joystick->group()->x = cx;
            m_joystick->group()->y = ui::min_vis_y() + ui::visible_height() * 0.55;
        }
    }
    // Stores the start weight on opening, so the day has an entry even if nothing is changed. The
    // label and the field exist by now and are filled by the same call.
    save(m_held);
}

bool WeightScene::touch(const TouchEvent& e) {
    if (m_held.empty())
        return true;
    // How far a drag goes for one held unit: 200 for a kilogram, 400 for a pound, 36 for a pound
    // when stone is shown. A drag of 100 upward thus adds 0.5 kg. The next line gives the step of
    // a tap; its 7 pounds are half a stone.
    const double travel = m_unit == Unit::kilograms ? 200 : m_unit == Unit::pounds ? 400 : 36;
    const double step = m_unit == Unit::kilograms ? 1.14 : m_unit == Unit::pounds ? 0.5 : 7;
    switch (e.phase) {
    case TouchPhase::began:
        m_start_y = e.y;
        m_start_value = number();
        m_moved = false;
        break;
    case TouchPhase::moved: {
        m_moved = true;
        const double v =
            core::to_number(add_zeros(m_start_value - (e.y - m_start_y) / travel, 1)).value_or(0);
        show(add_zeros(std::clamp(v, lowest(), highest()), 1));
        break;
    }
    case TouchPhase::ended:
        // A tap works out its new weight here, rounded to a tenth and held within the limits. A
        // drag has already put its result into m_held through show(), so it only needs storing.
        if (!m_moved) {
            double v = number();
            if (e.y > 220 && e.y < 550)
                v += step;
            else if (e.y > 580 && e.y < 880)
                v -= step;
            v = core::to_number(add_zeros(v, 1)).value_or(v);
            save(add_zeros(std::clamp(v, lowest(), highest()), 1));
        } else {
            save(m_held);
        }
        break;
    default:
        break;
    }
    return true;
}

// Follows the joystick on screen without writing; on_remove stores the result. An entry field left
// open is hidden and the label brought back, so the moving number can be seen.
void WeightScene::joystick_step(double value) {
    close_keyboard();
    show(add_zeros(std::clamp(value, lowest(), highest()), 1));
    if (m_text)
        m_text->isVisible = true;
    if (m_field)
        m_field->isVisible = false;
    if (m_unit_label)
        m_unit_label->isVisible = false;
}

void WeightScene::open_entry() {
    if (!m_field)
        return;
    if (m_text)
        m_text->isVisible = false;
    m_field->isVisible = true;
    if (m_unit_label)
        m_unit_label->isVisible = true;
}

void WeightScene::close_keyboard() {
    if (m_field && native::keyboardFocus() == m_field)
        native::setKeyboardFocus(nullptr);
}

void WeightScene::range_alert() {
    native::showAlert(lg("lg_alert_title"),
                      lg("lg_alert_message") + " " + core::number_text(lowest()) + " " + lg("lg_alert_to") +
                          " " + core::number_text(highest()),
                      {lg("lg_ok")});
}

// A typed number replaces m_held, in stone after being turned into pounds, so 11.5 is held as 161.
// A text that is not a number leaves the former weight. The limits are checked afterwards on
// m_held, whichever of the two it is.
void WeightScene::entry_ended(const std::string& text) {
    close_keyboard();
    if (auto v = core::to_number(text))
        m_held = m_unit == Unit::stone ? core::number_text(*v * 14) : text;
    if (m_field)
        m_field->isVisible = false;
    if (m_unit_label)
        m_unit_label->isVisible = false;
    if (m_text)
        m_text->isVisible = true;
    const double v = number();
    if (v < lowest() || v > highest()) {
        range_alert();
        // Puts the lowest weight into m_held and on screen without storing it yet; on_remove
        // stores it if the user leaves like this.
        show(core::number_text(lowest()));
        return;
    }
    save(m_held);
    if (m_joystick)
        m_joystick->updateValue(v);
}

// Outside the limits the editor stays open, tells the range and takes the lowest weight. That
// weight passes the check, so a second tap on back leaves. Storing is left to on_remove.
void WeightScene::backBtnRelease() {
    close_keyboard();
    const double v = number();
    if (v < lowest() || v > highest()) {
        range_alert();
        show(core::number_text(lowest()));
        return;
    }
    core::audiotap();
    leave();
}

void WeightScene::trashBtnRelease() {
    close_keyboard();
    delete_entry("!we!");
}

void WeightScene::onSystemEvent(const Event& event) {
    // Takes the native field away before the lock screen comes. m_held is kept apart from the
    // field, so on_remove can still store the weight afterwards.
    if (m_field && lock_takes_over(event)) {
        close_keyboard();
        m_field->removeSelf();
        m_field.reset();
    }
    EditorScene::onSystemEvent(event);
}

void WeightScene::on_remove(app::RemoveReason) {
    // Every way out stores the current value.
    if (!m_held.empty())
        save(m_held);
    // From here on the native field is taken down, after the save above has made its last use of
    // it. The focus goes first, while the field still exists.
    close_keyboard();
    if (m_field)
        m_field->removeSelf();
    m_field.reset();
    m_text.reset();
    m_unit_label.reset();
    m_joystick.reset();
}

} // namespace day

namespace day {

// ---- Intercourse entry ----------------------------------------------------------

namespace {

// Only a number equal to 0 is off: 0 and 0.0 are off, while 1, an empty text and a word count as
// on. Drawing and toggling both ask here, so they agree on the same stored text.
bool switch_on(const std::string& value) {
    const auto v = core::to_number(value);
    return !(v && *v == 0);
}

} // namespace

std::string MultisexEditScene::title() const {
    const std::string& t = lg("lg_multisex_edit_entry");
    return t.empty() ? "Edit Intimate" : t;
}

std::string MultisexEditScene::title_icon() const {
    return ui::theme50_folder() + "action_heart.png";
}

void MultisexEditScene::build_editor(Group& view) {
    // Kept for paint_switches, which adds new pictures to the view after each toggle. on_remove
    // sets it back to null, and from then on painting does nothing.
    m_view = &view;
    // The entry's id, put there by the list before the change of scene. A number is turned into
    // text for the query, a text is taken as it is, and something else gives 0.
    const Json& handed = core::globals().dummywert;
    m_id = handed.is_number() ? core::number_text(handed.get<double>())
                              : (handed.is_string() ? handed.get<std::string>() : std::string("0"));
    std::string comment;
    // These values stand when the query finds no row: both switches off and an empty comment.
    m_protected = m_orgasm = "0";
    // The user's id is part of the condition, so an id belonging to another user's entry finds
    // nothing.
    const auto rows = core::db().query(
        "SELECT comment, protected, orgasm FROM multisex WHERE id = ? AND userid = ? LIMIT 1",
        {m_id, core::prefs().actuserid});
    if (!rows.empty()) {
        const auto& r = rows.front();
        comment = r.count("comment") ? r.at("comment") : "";
        m_protected = r.count("protected") ? r.at("protected") : "";
        m_orgasm = r.count("orgasm") ? r.at("orgasm") : "";
    }
    const core::ThemeColours& th = core::theme();
    const Rgba page = ui::rgba(th.listpageback);
    if (page.r == 255 && page.g == 255 && page.b == 255) {
        auto back =
            Display::newRect(&view, 0, 0, Display::metrics().contentWidth, Display::metrics().contentHeight);
        back->setFillColor(235, 235, 235, 255);
        view.insert(2, back);
    }
    const Rgba lc = ui::rgba(th.listcattext);
    const bool rtl = l10n::mirrored_layout();
    auto label = [&](const char* key, const char* fallback, double y, bool mirror) {
        TextOptions o;
        o.text = label_or(key, fallback);
        o.font = app::state().systemFontBold;
        o.fontSize = 28 * font_resize();
        TextPtr t = Display::newText(&view, o);
        t->setTextColor(lc.r, lc.g, lc.b, 220);
        t->anchorX = mirror ? 1 : 0;
        t->x = mirror ? Display::metrics().contentWidth - 60 : 50;
        t->y = y;
        return t;
    };
    label("lg_multisex_partnername", "Comment", 130, rtl);
    m_field = native::newTextField(50, 160, 668, 80);
    m_field->fontSize = 48;
    m_field->setText(comment);
    m_field->name = "comment";
    native::setKeyboardFocus(m_field);

    // The last argument keeps both labels on the left even in a mirrored layout, because the
    // switch pictures stand at a fixed x of 620.
    label("lg_d_protected", "Protected", 320, false);
    label("lg_multisex_orgasm", "Orgasm", 440, false);
    paint_switches();

    const bool modern = ui::is_theme50();
    const double cx = ui::min_vis_x() + ui::visible_width() / 2, cy = 580;
    ObjectPtr face;
    if (modern) {
        auto rect = Display::newRect(&view, cx - 160, cy - 40, 320, 80);
        ui::fill_with(*rect, ui::derir().confirmButton);
        face = rect;
    } else {
        face = Display::newImageRect(&view, th.listbtn, Folder::Resource, 320, 84);
        face->x = cx;
        face->y = cy;
    }
    face->name = "save";
    face->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended)
            save();
        return true;
    });
    TextOptions o;
    o.text = label_or("lg_multisex_save", "Save");
    o.font = app::state().systemFontBold;
    o.fontSize = 30 * font_resize();
    TextPtr t = Display::newText(&view, o);
    const Rgba c = modern ? ui::rgba(ui::derir().confirmButtonText) : ui::rgba(th.listtextcolor);
    t->setTextColor(c.r, c.g, c.b, c.a);
    t->x = cx;
    t->y = cy;
}

// Draws both switches from the held texts and is called again after a toggle. The old picture is
// removed first, or copies would pile up at the same place. Each new picture needs its own
// listener, since the former one went with the old picture.
void MultisexEditScene::paint_switches() {
    if (!m_view)
        return;
    const std::string folder = ui::is_theme50() ? ui::theme50_folder() : std::string("graphics/theme0/");
    auto paint = [&](ImagePtr& img, const std::string& value, double y, const char* name,
                     void (MultisexEditScene::*toggle)()) {
        if (img)
            img->removeSelf();
        img = Display::newImageRect(m_view, folder + (switch_on(value) ? "switch_on.png" : "switch_off.png"),
                                    Folder::Resource, 130, 60);
        img->x = 620;
        img->y = y;
        img->name = name;
        // The flat pictures of theme 50 are white and take the colours of
        // the list's recorded and empty states.
        if (ui::is_theme50())
            ui::fill_with(*img, switch_on(value) ? ui::derir().listItemOn : ui::derir().listItemOff);
        img->addTouchListener([this, toggle](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                (this->*toggle)();
            return true;
        });
    };
    paint(m_switch_protected, m_protected, 320, "protected switch", &MultisexEditScene::toggle_protected);
    paint(m_switch_orgasm, m_orgasm, 440, "orgasm switch", &MultisexEditScene::toggle_orgasm);
}

void MultisexEditScene::toggle_protected() {
    // Writes a clean 0 or 1 whatever text the database held before: an empty text counts as on and
    // so turns into 0. The change stays in memory until save().
    m_protected = switch_on(m_protected) ? "0" : "1";
    paint_switches();
}

void MultisexEditScene::toggle_orgasm() {
    m_orgasm = switch_on(m_orgasm) ? "0" : "1";
    paint_switches();
}

// A day that still has entries leads to their list, an empty one to the calendar. Callers write or
// delete before calling, so the count already includes their change. The day key is copied before
// the screen is taken down.
void MultisexEditScene::leave_to_target() {
    const std::string day = fordate();
    removeall();
    app::change_scene_soon(core::db_count_multisex(day) > 0 ? "pelun-multisex" : "pelun");
}

void MultisexEditScene::save() {
    // Read before leave_to_target, whose removeall closes the field.
    const std::string comment = m_field ? m_field->text() : std::string();
    // The id handed over at the end, which add_entry leaves out, ties the write to the entry being
    // edited.
    core::db_insert_multisex(fordate(), comment, m_protected, m_orgasm, "0", "0", 1, m_id);
    leave_to_target();
}

void MultisexEditScene::backBtnRelease() {
    // An entry made by the list's add control exists in the database before this editor opens.
    // Backing out deletes it again, so an unsaved new entry does not stay behind. For an older
    // entry the flag is 0 and back leaves it unchanged.
    if (handover().new_multisex == 1) {
        core::db_deletemultisex(fordate(), m_id);
        core::saveanychange("1");
    }
    leave_to_target();
}

// Deletes at once without a question, whereas the list's delete icon asks first. The delete comes
// before the count in leave_to_target, so removing the last entry leads to the calendar.
void MultisexEditScene::trashBtnRelease() {
    core::db_deletemultisex(fordate(), m_id);
    core::saveanychange("1");
    leave_to_target();
}

bool MultisexEditScene::onKeyEvent(const Event& event) {
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    // The back key goes through backBtnRelease like the title bar's control, so a newly added
    // entry is taken away on this path too.
    if (key == "back" || (app::state().isSimulator && key == "end")) {
        backBtnRelease();
        return true;
    }
    if (key == "menu") {
        removeall();
        app::change_scene_soon("pelun-prefs");
        return true;
    }
    return false;
}

// Stores nothing: comment and switches are kept by save() alone. The field gives up the focus
// before it is removed, and the pictures and the view pointer are dropped last.
void MultisexEditScene::on_remove(app::RemoveReason) {
    if (m_field) {
        if (native::keyboardFocus() == m_field)
            native::setKeyboardFocus(nullptr);
        m_field->removeSelf();
    }
    m_field.reset();
    m_switch_protected.reset();
    m_switch_orgasm.reset();
    m_view = nullptr;
}

} // namespace day

namespace day {

// ---- Intercourse entry list -------------------------------------------------------

std::string MultisexScene::title() const {
    return label_or("lg_multisex", "Multi Intimate");
}

std::string MultisexScene::title_icon() const {
    return ui::theme50_folder() + "action_heart.png";
}

void MultisexScene::build_editor(Group& view) {
    // Cleared on each visit, so that the editor's back control does not take an older entry opened
    // next for a new one and delete it.
    handover().new_multisex = 0;
    m_mode = Mode::choose;
    m_data.clear();
    const bool modern = ui::is_theme50();
    const auto rows = core::db().query(
        "SELECT id, comment, protected, orgasm FROM multisex WHERE userid = ? AND day = ? ORDER BY id",
        {core::prefs().actuserid, fordate()});
    for (const auto& r : rows) {
        Row row;
        row.id = r.count("id") ? r.at("id") : "0";
        std::string comment = r.count("comment") ? r.at("comment") : "";
        if (comment.size() > 24) {
            // The cut keeps whole characters.
            std::size_t cut = 24;
            // In UTF-8 the bytes after a character's first one have the form 10xxxxxx. If the cut
            // falls on such a byte it moves back to the first one: a three-byte character at bytes
            // 23 to 25 moves the cut to 23 and is left out whole.
            while (cut > 0 && (static_cast<unsigned char>(comment[cut]) & 0xC0) == 0x80)
                --cut;
            comment = comment.substr(0, cut) + "..";
        }
        row.title = comment;
        row.orgasm = r.count("orgasm") ? r.at("orgasm") : "";
        const std::string prot = r.count("protected") ? r.at("protected") : "";
        // Theme 50 has a picture for each mix of protection and orgasm. The classic picture tells
        // protection alone, and build_row adds a small mark for the other.
        if (modern)
            row.image =
                ui::theme50_folder() +
                (prot == "0" ? (row.orgasm == "0" ? "action_heart.png" : "action_heart_o.png")
                             : (row.orgasm == "0" ? "action_heart_prot.png" : "action_heart_prot_o.png"));
        else
            row.image = prot == "0" ? "graphics/theme0/sex.png" : "graphics/theme0/sex_prot.png";
        m_data.push_back(std::move(row));
    }
    const std::string folder = modern ? ui::theme50_folder() : std::string("graphics/theme0/");
    ui::tableView::ListOptions options;
    // The record holds the position in m_data counted from 1, not the database id. build_row and
    // choose_row look up the rest there, so m_data must keep its order as long as this list is
    // shown.
    for (std::size_t i = 0; i < m_data.size(); ++i)
        options.data.push_back({{"id", static_cast<int>(i) + 1}});
    options.defaultImage = folder + "listItemBg.png";
    options.over = folder + "listItemBg_over.png";
    options.onRelease = [this](const TouchEvent& e) { return listButtonRelease(e); };
    options.top = 100;
    options.bottom = 100;
    options.preventCategoryHeaders = true;
    options.backgroundColor = ui::rgba(core::theme().listbackcolor);
    options.useDefaultCells = true;
    options.callback = [this](const Json& row) { return build_row(row); };
    m_list = ui::tableView::newList(std::move(options));
    if (m_list && m_list->group())
        view.insert(2, m_list->group());

    const Rgba lc = ui::rgba(core::theme().listcattext);
    if (!modern && !m_data.empty()) {
        TextOptions o;
        o.text = label_or("lg_multisex_edit_del", "          Edit            Delete");
        o.font = app::state().systemFontBold;
        o.fontSize = 18 * font_resize();
        TextPtr header = Display::newText(&view, o);
        header->setTextColor(lc.r, lc.g, lc.b, 190);
        header->x = l10n::mirrored_layout() ? 100 : 550;
        header->y = 100;
        header->name = "header";
    }
    const double banner = app::state().bannerHeight;
    const double w = ui::visible_width();
    // The strip covers the height of the banner at the lower edge: with a visible height of 1024
    // from 0 and a banner of 100 it starts at 924. It is made after the list and so lies over the
    // list's lower end.
    const double box_top = ui::min_vis_y() + ui::visible_height() - banner;
    auto box = Display::newRect(&view, ui::min_vis_x(), box_top, w, banner);
    ui::fill_with(*box, core::theme().listadbottombox);

    // The add control at the right end of the title bar.
    const double y = ui::kit().movenavbarfromtop;
    const double x = ui::min_vis_x() + w - 60;
    if (modern) {
        TextOptions o;
        o.text = "+";
        o.font = app::state().systemFontBold;
        o.fontSize = 80;
        TextPtr plus = Display::newText(&view, o);
        const Rgba c = ui::rgba(ui::derir().backButton);
        plus->setTextColor(c.r, c.g, c.b, c.a);
        plus->x = x;
        plus->y = y;
        plus->name = "add";
        plus->addTouchListener([this](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                add_entry();
            return true;
        });
    } else {
        ui::ButtonOptions options;
        options.parent = &view;
        options.defaultFile = core::theme().listaddbtn;
        options.onRelease = [this](const TouchEvent&) {
            add_entry();
            return true;
        };
        GroupPtr b = ui::newImageButton(options);
        b->x = x;
        b->y = y;
        b->name = "add";
    }
}

ObjectPtr MultisexScene::build_row(const Json& row) {
    const int position = row.value("id", 0);
    // A position that does not fit gives an empty group instead of null, so the list still
    // receives an object to place.
    if (position < 1 || position > static_cast<int>(m_data.size()))
        return Display::newGroup();
    const Row& r = m_data[static_cast<std::size_t>(position - 1)];
    const bool modern = ui::is_theme50();
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    const double cw = Display::metrics().contentWidth;
    // Mirrors a place across the content width: with 768, x 620 becomes 148. Anchors and picture
    // directions are not covered by it and are turned separately below.
    auto mx = [&](double x) { return rtl ? cw - x : x; };
    GroupPtr group = Display::newGroup();
    ImagePtr icon =
        Display::newImageRect(group.get(), r.image, Folder::Resource, modern ? 51.2 : 60, modern ? 51.2 : 60);
    icon->x = mx(modern ? w * 0.1 : 60);
    icon->y = 50;
    if (modern)
        ui::fill_with(*icon, ui::derir().listItemOn);
    if (!modern && r.orgasm == "1") {
        ImagePtr mark = Display::newImage(group.get(), "graphics/theme0/symptoms_c1.png", Folder::Resource);
        mark->xScale = mark->yScale = 0.5;
        // The mark is shifted toward the title, which lies on the other side of the icon in a
        // mirrored layout; hence the change of sign.
        mark->x = icon->x + (rtl ? -20 : 20);
        mark->y = 70;
    }
    TextOptions o;
    o.text = r.title;
    o.font = app::state().systemFontBold;
    o.fontSize = 28 * font_resize();
    TextPtr t = Display::newText(group.get(), o);
    const core::ThemeColours& th = core::theme();
    const Rgba c =
        modern ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor)) : ui::rgba(th.listtextcolor);
    t->setTextColor(c.r, c.g, c.b, c.a);
    t->anchorX = rtl ? 1 : 0;
    t->x = mx(modern ? w * 0.1 + 50 : 120);
    t->y = 50;
    const double rename_x = modern ? w * 0.75 : 620;
    // Draws one of the two icons of a row. Its listener notes the meaning when the finger goes
    // down and returns false, so the row gets the touch as well. The row's release then reaches
    // choose_row, which acts by the mode noted here.
    auto zone = [&](const std::string& file, double x, Mode mode, const char* name) {
        ImagePtr img = modern ? Display::newImageRect(group.get(), ui::theme50_folder() + file,
                                                      Folder::Resource, 51.2, 50.8)
                              : Display::newImage(group.get(), "graphics/theme0/" + file, Folder::Resource);
        img->x = mx(x);
        img->y = 50;
        if (rtl)
            img->xScale = -img->xScale;
        if (modern)
            ui::fill_with(*img, ui::derir().listArrows);
        img->name = name;
        img->addTouchListener([this, mode](const TouchEvent& e) {
            if (e.phase == TouchPhase::began)
                m_mode = mode;
            return false; // the row gets the touch too
        });
        return img;
    };
    ImagePtr rename = zone(modern ? "edit_icon.png" : "rename_btn.png", rename_x, Mode::rename, "rename");
    zone(modern ? "trash.png" : "delete_btn.png", modern ? w * 0.9 : 720, Mode::del, "delete");
    // A title of 24 wide letters is wider than the room before the rename
    // zone on a phone; it shrinks to keep clear of the zone's icon.
    const double room =
        rename_x - std::abs(rename->width() * rename->xScale) / 2 - 10 - (modern ? w * 0.1 + 50 : 120);
    // On the classic page with an icon 60 wide the room is 620 - 30 - 10 - 120 = 460, so a title
    // 575 wide is scaled by 0.8. Both directions shrink together, which keeps the letters in
    // shape.
    if (t->width() > room && room > 0)
        t->xScale = t->yScale = room / t->width();
    return group;
}

bool MultisexScene::listButtonRelease(const TouchEvent& event) {
    if (!event.target)
        return false;
    auto it = event.target->tag.find("id");
    if (it == event.target->tag.end() || !it->is_number())
        return false;
    const int position = it->get<int>();
    // Waits 1 ms so that the list's touch handling has returned first; choose_row may take down
    // the screen and the list with it.
    after(1, [this, position] { choose_row(position); });
    return true;
}

void MultisexScene::choose_row(int position) {
    if (position < 1 || position > static_cast<int>(m_data.size()))
        return;
    const Row row = m_data[static_cast<std::size_t>(position - 1)];
    // A tap on the row and one on the edit icon both open the editor. Only the delete icon's mode
    // goes on to the question below.
    if (m_mode != Mode::del) {
        // The editor reads the id from here while it builds, so it has to be set before the change
        // of scene.
        core::globals().dummywert = core::to_number(row.id).value_or(0);
        leave_to("pelun-multisex-edit");
        return;
    }
    native::showAlert(lg("lg_um_delete") + " '" + row.title + "'", lg("lg_um_delete2"),
                      {lg("lg_cancel"), lg("lg_confirm")}, guarded([this, id = row.id](const Event& e) {
                          // Button 2 is confirm. After the delete the same scene is opened anew,
                          // which reads the list from the database again. Another answer sets the
                          // mode back; otherwise the next plain tap on a row would ask about
                          // deleting too.
                          if (e.text("action") == "clicked" && e.data.value("index", 0) == 2) {
                              core::db_deletemultisex(fordate(), id);
                              core::saveanychange("1");
                              removeall();
                              app::director().changeScene("pelun-multisex");
                          } else {
                              m_mode = Mode::choose;
                          }
                          return true;
                      }));
}

void MultisexScene::add_entry() {
    // Taken before and after the insert, so that the comparison below can tell whether an entry
    // was really added.
    const long long before = core::db_count_multisex(fordate());
    core::db_insert_multisex(fordate(), "", "0", "0", "0", "0");
    const long long created = core::db_count_multisex(fordate());
    // An insert that did not take place hands the editor no entry, so its
    // back control cannot delete an older one.
    if (created == 0 || created == before) {
        core::globals().dummywert = 0;
        handover().new_multisex = 0;
    } else {
        // The number goes to the editor as the id of the entry to load, and the flag tells its
        // back control that this entry may be deleted again.
        core::globals().dummywert = created;
        handover().new_multisex = 1;
    }
    leave_to("pelun-multisex-edit");
}

void MultisexScene::on_remove(app::RemoveReason) {
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace day
