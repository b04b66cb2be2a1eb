/*
 * The list view: layout, row building on demand, touch handling and the
 * per-frame steps (velocity tracker, pressed look, momentum with spring-back,
 * header keeper, scroll-to) of both forms of the list.
 */
#include "ui/tableview.h"

#include "core/theme.h"
#include "core/value.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace ui::tableView {

using namespace platform;

// Lays out a list as slots with computed positions and builds display rows just for the area near
// the screen. Creating a list reads the geometry, measures one row, lays out the slots and makes
// it the current list of its variant. Touches on rows, headers and the background share one
// handler, which drags the list and starts or stops per-frame steps for velocity, pressed look,
// momentum and headers. Those steps act on the variant's current list through shared state, while
// each list's own frame listener keeps its built rows in line with its position.
enum class Step { keeper, tracker, pressed, momentum, scroll_to };

// Holds the scrolling state for one variant. Lists of the same variant share it, so speed, lock
// and running steps belong to whichever list is current.
class Module {
  public:
    explicit Module(Variant v) : variant(v) {}

    Variant variant;
    // Geometry, read when a list is made.
    double content_w = 768, view_h = 1024, over_w = 0;
    // A strong reference: the newest list stays alive until another is made or the module is
    // reset.
    ListPtr current;
    bool locked = false;
    // Units per millisecond; positive while the list moves down.
    double velocity = 0;
    double momentum_clock = 0;
    std::optional<double> prev_list_pos;
    double prev_time = 0;
    double press_time = 0;
    std::weak_ptr<DisplayObject> pressed_normal, pressed_over;
    double startPos = 0, prevPos = 0, delta = 0;
    // The y of a scroll bar that was removed, handed to the next bar so that a rebuilt list shows
    // it in the same place.
    std::optional<double> sbY;
    // Listener ids indexed by Step, with 0 for a step that is not running. The size, and the loop
    // in stop_all, must match the number of Step values.
    std::array<ListenerId, 5> steps{};

    double tap_travel() const { return variant == Variant::older ? 50 : 10; }

    void load_geometry() {
        const auto& m = Display::metrics();
        content_w = m.contentWidth;
        // The older list counts the full content height, the current one just the visible part.
        view_h = variant == Variant::older ? m.contentHeight : visible_height();
        over_w = overhang();
    }

    bool running(Step s) const { return steps[static_cast<int>(s)] != 0; }
    void start(Step s) {
        auto& id = steps[static_cast<int>(s)];
        // Starting a running step again changes nothing; a second listener would apply the step
        // twice per frame.
        if (id)
            return;
        id = Runtime::get().add_listener("enterFrame", [this, s](const Event& e) {
            double t = e.number("time", Runtime::get().getTimer());
            switch (s) {
            case Step::keeper:
                move_cat();
                break;
            case Step::tracker:
                track_velocity(t);
                break;
            case Step::pressed:
                show_highlight(t);
                break;
            case Step::momentum:
                scroll_list(t);
                break;
            case Step::scroll_to:
                on_scroll_to(t);
                break;
            }
            return false;
        });
    }
    void stop(Step s) {
        auto& id = steps[static_cast<int>(s)];
        if (id)
            Runtime::get().remove_listener(id);
        id = 0;
    }
    void stop_all() {
        for (int i = 0; i < 5; ++i)
            stop(static_cast<Step>(i));
    }

    // Gives null when there is no current list or its group was removed, so the steps can end
    // early instead of touching a list that has gone.
    GroupPtr list_group() const {
        if (!current || !current->group() || current->group()->removed())
            return nullptr;
        return current->group();
    }
    double list_height() const { return current ? current->height() : 0; }

    // Lets an approaching header push the one before it upwards. With the next header at 100 and
    // 45 high, a previous header at 80 reaches past its limit and is set to 55.
    void move_cat() {
        if (!list_group())
            return;
        auto& headers = current->c;
        for (std::size_t i = 1; i < headers.size(); ++i) {
            double h = headers[i]->height();
            if (headers[i]->y < headers[i - 1]->y + h)
                headers[i - 1]->y = headers[i]->y - h;
        }
    }

    void track_velocity(double t) {
        double elapsed = t - prev_time;
        // Updated even without a list, so that a later sample does not span the gap. Moving 12 in
        // 16 ms gives a velocity of 0.75.
        prev_time = t;
        auto g = list_group();
        if (!g)
            return;
        // Two samples at the same time say nothing about the speed.
        if (prev_list_pos && elapsed > 0)
            velocity = (g->y - *prev_list_pos) / elapsed;
        prev_list_pos = g->y;
    }

    void show_normal_look() {
        auto normal = pressed_normal.lock();
        auto over = pressed_over.lock();
        if (normal)
            normal->isVisible = true;
        if (over)
            over->isVisible = false;
    }

    void show_highlight(double t) {
        // The wait of more than 100 ms keeps a drag or a quick tap from flashing the pressed look;
        // the step checks each frame and stops itself after the switch.
        if (t - press_time <= 100)
            return;
        auto normal = pressed_normal.lock();
        auto over = pressed_over.lock();
        if (normal)
            normal->isVisible = false;
        if (over)
            over->isVisible = true;
        stop(Step::pressed);
    }

    void fade_bar(double to, double ms) {
        if (!current || !current->scrollBar || current->scrollBar->removed())
            return;
        auto& rt = Runtime::get();
        // Without this an earlier fade would go on changing alpha alongside the new one.
        rt.cancel_transitions_of(current->scrollBar.get());
        TransitionParams p;
        p.time = ms;
        p.to = {{Prop::alpha, to}};
        rt.transition_to(current->scrollBar, p);
    }

    void move_scroll_bar() {
        auto g = list_group();
        if (!g || !current->scrollBar || current->scrollBar->removed())
            return;
        auto& bar = *current->scrollBar;
        double half = bar.height() / 2;
        // The bar moves against the list, scaled by yRatio. With top and bottom 0, a viewport of
        // 1000 and a list of 2000, the bar is 666.7 high and the ratio 0.333, so a list at -1000
        // gives a centre of 666.7.
        double y = -g->y * current->yRatio + half + current->top;
        double lo = current->top + 5 + half;
        double hi = view_h - current->bottom - 5 - half;
        // Keeps the bar 5 inside the viewport. Written with max outermost, so the upper limit wins
        // if a tall bar makes lo larger than hi, a case that std::clamp does not allow.
        bar.y = std::max(lo, std::min(y, hi));
    }

    // Ends momentum and animates the list to target. The caller must have checked that the current
    // list has a group.
    void spring_back(double target) {
        auto g = list_group();
        velocity = 0;
        stop(Step::momentum);
        // The headers need the keeper while the animation moves the list; it runs on until the
        // next release or cleanUp stops it.
        start(Step::keeper);
        TransitionParams p;
        p.time = 400;
        p.easing = Easing::outQuad;
        p.to = {{Prop::y, target}};
        std::weak_ptr<Group> weak = g;
        // Puts the list exactly on target at the end; the weak pointer allows for the list going
        // away during the animation.
        p.onComplete = [weak, target] {
            if (auto list = weak.lock())
                list->y = target;
        };
        // Remembered so that a new touch can cancel the animation.
        current->tween = Runtime::get().transition_to(g, p);
        fade_bar(0, 400);
    }

    void scroll_list(double t) {
        double elapsed = t - momentum_clock;
        momentum_clock = t;
        auto g = list_group();
        if (!g) {
            stop(Step::momentum);
            return;
        }
        // Stopping the step does not end this call: the limits below are still checked, so a list
        // let go beyond an edge without speed also springs back.
        if (std::abs(velocity) < 0.01) {
            velocity = 0;
            stop(Step::momentum);
            fade_bar(0, 400);
        }
        // Slows by a tenth per frame, before the move. Velocity 1 over 16 ms becomes 0.9 and moves
        // 14.4, so a list at 100 lands on 114 after the floor.
        velocity *= 0.9;
        g->y = std::floor(g->y + velocity * elapsed);
        move_cat();
        move_scroll_bar();
        current->sync_rows();
        double upper = current->top;
        // The list's y when its end meets the bottom inset: a view of 1024, a list of 2000 and an
        // inset of 50 give -1026. A positive result means that the list is shorter than the view.
        double lower = view_h - list_height() - current->bottom;
        // Past the top it returns to the top. Past the end a long list returns to its end, while a
        // short one, having nothing to scroll, goes to the top.
        if (g->y > upper)
            spring_back(upper);
        else if (g->y < lower && lower < 0)
            spring_back(lower);
        else if (g->y < lower)
            spring_back(upper);
    }

    void on_scroll_to(double t) {
        double elapsed = t - momentum_clock;
        momentum_clock = t;
        auto g = list_group();
        if (!g || !current->yVal)
            return;
        // Moves down by 2 units per millisecond until it is past the target and then sets it
        // exactly. From -164 towards -100 in 16 ms frames it goes -132, -100, -68 and back to
        // -100. A list already beyond the target is set there at once.
        if (g->y <= *current->yVal) {
            g->y = std::floor(g->y + 2 * elapsed);
        } else {
            g->y = *current->yVal;
            stop(Step::scroll_to);
        }
        move_cat();
        current->sync_rows();
    }

    void adopt(ListView& list, std::vector<Json>* order) { list.build(order); }
    // Rows follow the list wherever it moves: drags, momentum, spring-back
    // animations and screens that move the list or its parents directly.
    void follow(const ListPtr& list) {
        // The listener holds the list weakly and so does not keep it alive; the list holds the id
        // and removes the listener itself.
        std::weak_ptr<ListView> weak = list;
        list->m_sync_listener = Runtime::get().add_listener("enterFrame", [weak](const Event&) {
            if (auto l = weak.lock())
                l->sync_rows();
            return false;
        });
        // Builds the first visible rows now instead of on the next frame.
        list->sync_rows();
    }

    // The touch handler of rows and header backgrounds.
    bool handle_touch(const TouchEvent& e, const std::weak_ptr<DisplayObject>& weak_self,
                      const std::weak_ptr<DisplayObject>& normal, const std::weak_ptr<DisplayObject>& over,
                      const RowHandler& on_press, const RowHandler& on_release) {
        // The object may have been removed since the touch began; the event is then swallowed
        // without effect.
        auto self = weak_self.lock();
        if (!self || self->removed())
            return true;
        // The look can change just when both pictures exist; with one alone, pressing would hide
        // it and show nothing.
        bool has_look = !normal.expired() && !over.expired();
        auto& rt = Runtime::get();
        switch (e.phase) {
        case TouchPhase::began: {
            Display::setFocus(self, e.id);
            // sync_rows reads this mark and keeps a touched row built even when it leaves the
            // visible area.
            self->tag["isFocus"] = true;
            // startPos stays fixed for the tap test at the end, while prevPos advances with each
            // move.
            startPos = prevPos = e.y;
            delta = 0;
            velocity = 0;
            // Stops a spring-back in mid-course, so the finger takes the list over where it
            // stands.
            if (current && current->tween) {
                rt.cancel_transition(current->tween);
                current->tween = 0;
            }
            // While the finger is down the tracker measures the speed that momentum will use
            // later, and momentum itself must not move the list.
            stop(Step::momentum);
            start(Step::keeper);
            start(Step::tracker);
            fade_bar(1, 200);
            if (has_look) {
                pressed_normal = normal;
                pressed_over = over;
                press_time = rt.getTimer();
                start(Step::pressed);
            }
            if (on_press)
                return on_press(e);
            return true;
        }
        case TouchPhase::moved: {
            // Ignores touches whose focus is elsewhere, and dragging of a locked list; a locked
            // list still accepts taps.
            if (Display::focus(e.id) != self || locked)
                return true;
            // A drag is not a press, so the pending highlight is dropped and a highlight already
            // shown is undone.
            stop(Step::pressed);
            if (has_look) {
                if (auto n = normal.lock())
                    n->isVisible = true;
                if (auto o = over.lock())
                    o->isVisible = false;
            }
            delta = e.y - prevPos;
            prevPos = e.y;
            auto g = list_group();
            if (!g)
                return true;
            // The insets come from the touched object's own tags, which make_row and
            // scrolls_by_touch set.
            double upper = self->tag.value("top", 0.0);
            double lower = view_h - list_height() - self->tag.value("bottom", 0.0);
            // Beyond either limit the list follows at half speed: a drag of 20 moves it 10. For a
            // list shorter than the view the lower limit lies below the upper one on screen, so
            // half speed applies throughout.
            if (g->y > upper || g->y < lower)
                g->y += delta / 2;
            else
                g->y += delta;
            move_scroll_bar();
            current->sync_rows();
            return true;
        }
        case TouchPhase::ended:
        case TouchPhase::cancelled: {
            if (Display::focus(e.id) != self)
                return true;
            // Starts the momentum clock at the release, so the first frame moves the list just for
            // the time since then.
            momentum_clock = e.time;
            stop(Step::keeper);
            // Stopping the tracker leaves its last velocity in place for the momentum step.
            stop(Step::tracker);
            start(Step::momentum);
            Display::setFocus(nullptr, e.id);
            self->tag["isFocus"] = false;
            if (has_look) {
                stop(Step::pressed);
                if (auto n = normal.lock())
                    n->isVisible = true;
                if (auto o = over.lock())
                    o->isVisible = false;
            }
            double travel = e.y - startPos;
            // A tap must end inside the object and stay short of the travel limit in both
            // directions: with a limit of 10, a travel of 9 counts and 10 does not. A cancelled
            // touch is never a tap.
            bool tap = e.phase == TouchPhase::ended && self->contentBounds().contains(e.x, e.y) &&
                       travel > -tap_travel() && travel < tap_travel();
            if (!tap)
                return true;
            // A tap must not set the list gliding. The momentum step still runs for a frame, which
            // fades the scroll bar and corrects a list beyond its limits.
            velocity = 0;
            // The callback may tear the list down; nothing is used after it.
            if (on_release)
                return on_release(e);
            return true;
        }
        }
        return true;
    }
};

namespace {

// A part of the list (a header's background, the list's own) that a finger
// scrolls the list by and that chooses no row.
void scrolls_by_touch(Module& module, const ObjectPtr& object, double top, double bottom) {
    // handle_touch reads these two tags for the drag limits.
    object->tag["top"] = top;
    object->tag["bottom"] = bottom;
    // The object owns this listener, so a strong pointer to itself would keep it alive for good.
    std::weak_ptr<DisplayObject> weak = object;
    Module* mod = &module;
    object->addTouchListener(
        [mod, weak](const TouchEvent& e) { return mod->handle_touch(e, weak, {}, {}, {}, {}); });
}

// Function-local statics, one for each variant, so the references that lists and listeners keep
// stay valid while the program runs.
Module& module(Variant v) {
    static Module current_module(Variant::current);
    static Module older_module(Variant::older);
    return v == Variant::older ? older_module : current_module;
}

// Text for headers, and for rows without a callback. Null gives an empty text, and arrays and
// objects give their JSON form.
std::string category_text(const Json& v) {
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number())
        return core::number_text(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? "true" : "false";
    return v.is_null() ? std::string() : v.dump();
}

// Null is not counted as empty here, although its header text is empty as well.
bool empty_category(const Json& v) {
    return v.is_string() && v.get<std::string>().empty();
}

bool contains(const std::vector<Json>& list, const Json& v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

} // namespace

// Keeps the given order where it applies and appends categories it lacks in order of first
// appearance. With data A, A, B, A and the order C, B, X, the C is dropped, B stays, X stays as
// the last entry and A is appended: B, X, A.
std::vector<Json> category_order(const std::vector<Json>& data, const std::string& cat,
                                 std::vector<Json> order) {
    std::vector<Json> seen;
    const Json* previous = nullptr;
    for (const auto& row : data) {
        const Json* value = row.is_object() && row.contains(cat) ? &row[cat] : nullptr;
        // Spares the search through seen for runs of equal neighbours; a row without the field
        // ends such a run.
        bool differs = !previous || !value || !(*value == *previous);
        if (value && differs && !contains(seen, *value))
            seen.push_back(*value);
        previous = value;
    }
    std::vector<Json> kept;
    // The last entry is kept even when no row has it, and so gets a header with no rows under it.
    // Names given twice are kept twice.
    for (std::size_t i = 0; i < order.size(); ++i)
        if (i + 1 == order.size() || contains(seen, order[i]))
            kept.push_back(order[i]);
    for (const auto& s : seen)
        if (!contains(kept, s))
            kept.push_back(s);
    return kept;
}

// ---- the list ---------------------------------------------------------------

ListView::ListView(Module& module, ListOptions options) : m_module(module), m_options(std::move(options)) {
    // Made without a parent; the screen puts the list where it belongs.
    m_group = Display::newGroup(nullptr);
    m_group->name = "listView";
    // Its rows scroll under the bars fixed above and below the list; the
    // driver's layout check reads this mark.
    m_group->tag["scrolls"] = true;
    top = m_options.top;
    bottom = m_options.bottom;
}

ListView::~ListView() {
    if (m_sync_listener)
        Runtime::get().remove_listener(m_sync_listener);
}

// Counts rows that are not built through m_layout_end: 100 rows of 90 give 9000 even with a dozen
// on screen. Built objects that reach further extend the result.
double ListView::height() const {
    double y_min = 0, y_max = m_layout_end;
    if (m_group && m_group->numChildren() > 0) {
        Bounds b = m_group->local_bounds();
        y_min = std::min(y_min, b.yMin);
        y_max = std::max(y_max, b.yMax);
    }
    return y_max - y_min;
}

double ListView::width() const {
    double x_min = m_row_xmin, x_max = m_row_xmax;
    // Without rows the measured x range means nothing, so the children's bounds are used alone.
    bool any = !m_rows.empty();
    if (m_group && m_group->numChildren() > 0) {
        Bounds b = m_group->local_bounds();
        x_min = any ? std::min(x_min, b.xMin) : b.xMin;
        x_max = any ? std::max(x_max, b.xMax) : b.xMax;
    }
    return x_max - x_min;
}

int ListView::built_rows() const {
    return static_cast<int>(m_live.size());
}

// The position is 1-based and counts laid-out rows. A row outside the built area also gives null.
GroupPtr ListView::row_at(int position) const {
    if (position < 1 || position > row_count())
        return nullptr;
    return m_rows[static_cast<std::size_t>(position - 1)].built;
}

// The list y that brings this row to the top inset: with top 100 and a slot at 450 it is -350. A
// position out of range gives the start position.
double ListView::row_top(int position) const {
    if (position < 1 || position > row_count())
        return top;
    return top - m_rows[static_cast<std::size_t>(position - 1)].y;
}

GroupPtr ListView::make_header(const Json& category) {
    const bool older = m_module.variant == Variant::older;
    const double ov = m_module.over_w;
    const double cw = m_module.content_w;
    auto header = Display::newGroup(m_group.get());
    header->name = "listHeader";
    // A hidden 5 by 5 square replaces the header's contents; the layout and the header keeper
    // still find a header for this category.
    if (!older && m_options.preventCategoryHeaders) {
        auto placeholder = Display::newRect(header.get(), 0, 0, 5, 5);
        placeholder->isVisible = false;
        return header;
    }
    const auto& th = core::theme();
    ObjectPtr background;
    if (m_options.categoryBackground) {
        auto img = Display::newImage(header.get(), *m_options.categoryBackground, Folder::Resource, 0, 0);
        background = img;
    } else {
        auto bar = Display::newRect(header.get(), 0, 0, cw, 45);
        if (older)
            bar->fill = empty_category(category) ? Paint::solid({0, 0, 0, 255})
                                                 : Paint::gradient({30, 30, 30, 255}, {105, 105, 105, 255});
        else
            bar->fill = empty_category(category)
                            ? Paint::solid(rgba(th.listcatbackcol2))
                            : Paint::gradient(rgba(th.listcatbackgrad2), rgba(th.listcatbackgrad1));
        background = bar;
    }
    if (!older && m_options.isDerirHeader) {
        // Hidden, but still touchable through the next line, so a drag that begins on the header
        // scrolls the list.
        background->isVisible = false;
        background->isHitTestable = true;
    }
    scrolls_by_touch(m_module, background, top, bottom);

    const double size = older ? 30 : 30 * kit().font_resize;
    // Language 3 sets its text from the right: the anchor and the inset are mirrored, 32 from the
    // left edge becoming 32 from the right.
    const bool rtl = !older && active_language() == 3;
    auto make_text = [&](double edge, double centre_y) {
        TextOptions t;
        t.text = category_text(category);
        t.font = system_font_bold;
        t.fontSize = size;
        auto text = Display::newText(header.get(), t);
        text->anchorX = rtl ? 1 : 0;
        text->x = edge;
        text->y = centre_y;
        return text;
    };
    // Made before the main text so that it lies beneath, and offset by 1 in both directions.
    auto shadow = make_text(rtl ? cw - 33 - ov / 2 : 33 + ov / 2, 25);
    shadow->setFillColor(0, 0, 0, 128);
    auto main_text = make_text(rtl ? cw - 32 - ov / 2 : 32 + ov / 2, 24);
    if (older) {
        main_text->setFillColor(255, 255, 255);
    } else if (is_theme50()) {
        shadow->isVisible = false;
        if (m_options.isDerirHeader)
            fill_with(*main_text, th.listcattext);
        else
            fill_with(*main_text, th.listcattextDerir);
    } else {
        fill_with(*main_text, th.listcattext);
    }
    return header;
}

// Builds a row without a parent; build measures one and discards it, while sync_rows inserts the
// rest. A row that scrolls away and returns is built again, so the content callback must cope with
// repeated calls for the same record.
GroupPtr ListView::make_row(const RowSlot& slot) {
    const bool older = m_module.variant == Variant::older;
    const double ov = m_module.over_w;
    const bool cards = !older && is_theme50() && !m_options.useDefaultCells;
    auto row = Display::newGroup(nullptr);
    row->name = "listRow";
    ObjectPtr normal, over;
    auto card = [&](const core::Colour& colour) {
        // The card leaves 15 free at each side and covers y 5 to 85 of the row.
        auto rect = Display::newRect(row.get(), 15, 5, visible_width() - 30, 80);
        fill_with(*rect, colour);
        return rect;
    };
    if (m_options.defaultImage) {
        auto img = Display::newImage(row.get(), *m_options.defaultImage, Folder::Resource, -ov, 0);
        if (cards) {
            // The picture gives way to the card in view but goes on taking touches.
            img->isVisible = false;
            img->isHitTestable = true;
            normal = card(derir().rowBG);
        } else {
            normal = img;
        }
    }
    if (m_options.over) {
        if (cards) {
            over = card(derir().tableOverColour);
            over->isVisible = false;
        } else if (older || !is_theme50()) {
            auto img = Display::newImage(row.get(), *m_options.over, Folder::Resource, -ov, 0);
            img->isVisible = false;
            over = img;
        }
    }
    // The id is the record's 1-based place in the data, which can differ from the row's position
    // once categories regroup the rows.
    const Json& record = m_options.data[static_cast<std::size_t>(slot.id - 1)];
    row->tag["id"] = slot.id;
    row->tag["top"] = top;
    row->tag["bottom"] = bottom;
    row->tag["isFocus"] = false;
    ObjectPtr content;
    if (m_options.callback) {
        content = m_options.callback(record);
    } else {
        TextOptions t;
        t.text = category_text(record);
        t.font = system_font_bold;
        t.fontSize = 30;
        auto text = Display::newText(nullptr, t);
        text->setFillColor(255, 255, 255);
        text->anchorX = 0;
        text->x = 20;
        text->y = 24;
        content = text;
    }
    // A callback may return null; the row then has its backgrounds alone.
    if (content)
        row->insert(content);

    std::weak_ptr<DisplayObject> weak = row;
    std::weak_ptr<DisplayObject> weak_normal = normal, weak_over = over;
    // Both or neither: handle_touch switches one picture off as it switches the other on.
    if (!normal || !over)
        weak_normal = weak_over = {};
    Module* mod = &m_module;
    // Copies for the listener, which therefore needs no reference to the list itself.
    RowHandler on_press = m_options.onPress, on_release = m_options.onRelease;
    row->addTouchListener([mod, weak, weak_normal, weak_over, on_press, on_release](const TouchEvent& e) {
        return mod->handle_touch(e, weak, weak_normal, weak_over, on_press, on_release);
    });
    row->x = ov / 2;
    row->y = slot.y;
    return row;
}

void ListView::insert_row(const GroupPtr& row) {
    // Rows lie above the background and below the headers.
    int index = (m_background && !m_background->removed()) ? 2 : 1;
    m_group->insert(index, row);
}

// Settles the category order, measures a row, assigns rows to categories and then lays everything
// out. Headers are created here, but rows become slots that sync_rows fills later.
void ListView::build(std::vector<Json>* order) {
    std::vector<Json> passes;
    const bool with_cat = m_options.cat.has_value();
    if (with_cat) {
        passes = category_order(m_options.data, *m_options.cat, order ? *order : std::vector<Json>{});
        // Gives the merged order back to the caller, so a later list can start from it.
        if (order)
            *order = passes;
    }

    // The height of a row comes from the first row of the list.
    auto first_id = [&]() -> int {
        for (std::size_t i = 0; i < m_options.data.size(); ++i) {
            const Json& row = m_options.data[i];
            if (!with_cat)
                return static_cast<int>(i) + 1;
            if (row.is_object() && row.contains(*m_options.cat) && contains(passes, row[*m_options.cat]))
                return static_cast<int>(i) + 1;
        }
        return 0;
    }();
    if (first_id > 0) {
        // Measures a trial row and removes it; the height then serves for each slot. A content
        // callback therefore runs once more for this record.
        auto probe = make_row(RowSlot{first_id, 0, nullptr});
        Bounds b = probe->local_bounds();
        // Space above the row's origin counts, but a gap below it is not taken off: bounds of -5
        // to 80 give 85, and 10 to 80 give 80.
        m_row_height = b.yMax - std::min(0.0, b.yMin);
        m_row_xmin = b.xMin + probe->x;
        m_row_xmax = b.xMax + probe->x;
        probe->removeSelf();
    }

    // The rows of each pass, in data order: one walk over the data.
    std::vector<std::vector<int>> pass_rows(with_cat ? passes.size() : 1);
    if (!with_cat) {
        for (std::size_t i = 0; i < m_options.data.size(); ++i)
            pass_rows[0].push_back(static_cast<int>(i) + 1);
    } else {
        // An order that names a category twice shows its rows under both headers.
        std::map<Json, std::vector<std::size_t>> pass_of;
        for (std::size_t p = 0; p < passes.size(); ++p)
            pass_of[passes[p]].push_back(p);
        for (std::size_t i = 0; i < m_options.data.size(); ++i) {
            const Json& row = m_options.data[i];
            // Records that are not objects, or lack the category field, appear in no pass and so
            // get no row.
            if (!row.is_object())
                continue;
            auto field = row.find(*m_options.cat);
            if (field == row.end())
                continue;
            if (auto it = pass_of.find(*field); it != pass_of.end())
                for (std::size_t p : it->second)
                    pass_rows[p].push_back(static_cast<int>(i) + 1);
        }
    }

    // running is the top of the last item and previous its height. A header of 45 and two rows of
    // 90 give tops at 0, 45 and 135, and the next header at 225.
    double running = 0, previous = 0;
    auto lay_rows = [&](const std::vector<int>& ids) {
        for (int id : ids) {
            double y = running + previous;
            m_rows.push_back(RowSlot{id, y, nullptr});
            running = y;
            previous = m_row_height;
        }
    };
    m_rows.reserve(m_options.data.size());
    if (!with_cat) {
        lay_rows(pass_rows[0]);
    } else {
        for (std::size_t p = 0; p < passes.size(); ++p) {
            auto header = make_header(passes[p]);
            header->x = 0;
            header->y = running + previous;
            running = header->y;
            previous = header->height();
            // Keeps the laid-out position, since the header keeper changes y while scrolling.
            header->tag["yInit"] = header->y;
            c.push_back(header);
            lay_rows(pass_rows[p]);
        }
    }
    m_layout_end = running + previous;

    // A background under the rows and headers: coloured when the options
    // give a colour, else invisible. It takes the touches that land between
    // a header and the next row, so that every drag inside the list scrolls
    // it; a tap there chooses nothing.
    {
        // Taken before the background joins the group, so its own size does not enter the
        // measurement.
        double h = height();
        double w = width();
        m_background = Display::newRect(nullptr, 0, 0, w, h);
        m_group->insert(1, m_background);
        if (m_options.backgroundColor) {
            Rgba colour = *m_options.backgroundColor;
            // A background colour is made opaque, whatever alpha the options give.
            colour.a = 255;
            m_background->fill = Paint::solid(colour);
        } else {
            m_background->isVisible = false;
            m_background->isHitTestable = true;
        }
        m_background->name = "list background";
        m_background->x = m_module.content_w / 2;
        m_background->y = h / 2;
        scrolls_by_touch(m_module, m_background, top, bottom);
    }
    m_group->y = top;
}

// Runs each frame, so it returns early while the visible range is unchanged. Otherwise it first
// drops rows that left the range and then builds those that entered it.
void ListView::sync_rows() {
    if (m_cleaned || !m_group || m_group->removed() || m_rows.empty())
        return;
    // The visible area in the list's own coordinates, with a margin of a few
    // rows so that a slow drag does not build and drop the same row often.
    Point a = m_group->contentToLocal(0, min_vis_y());
    Point b = m_group->contentToLocal(0, min_vis_y() + m_module.view_h);
    // With rows of 90 the margin is 180 on each side; very low rows still get 50.
    double margin = std::max(2 * m_row_height, 50.0);
    double from = std::min(a.y, b.y) - margin;
    double to = std::max(a.y, b.y) + margin;
    if (from == m_synced_from && to == m_synced_to)
        return;
    m_synced_from = from;
    m_synced_to = to;

    auto visible = [&](const RowSlot& slot) { return slot.y + m_row_height >= from && slot.y <= to; };
    // Drop rows that left the area, except one that holds a touch.
    std::vector<int> still;
    still.reserve(m_live.size());
    for (int index : m_live) {
        auto& slot = m_rows[static_cast<std::size_t>(index)];
        // A row under the finger must survive, since its own listener handles the rest of the
        // touch.
        bool held = slot.built && slot.built->tag.value("isFocus", false);
        if (slot.built && !slot.built->removed() && (visible(slot) || held)) {
            still.push_back(index);
        } else {
            if (slot.built)
                slot.built->removeSelf();
            slot.built.reset();
        }
    }
    // m_live holds 0-based slot indexes, so dropping rows looks at the built ones and not at the
    // whole list.
    m_live = std::move(still);
    // Rows are laid out top to bottom, so the visible ones are one run.
    auto first = std::lower_bound(m_rows.begin(), m_rows.end(), from - m_row_height,
                                  [](const RowSlot& s, double y) { return s.y < y; });
    // Slots are sorted by y, which the binary search relies on, so the loop can end at the first
    // one below the range.
    for (auto it = first; it != m_rows.end() && it->y <= to; ++it) {
        if (it->built || !visible(*it))
            continue;
        it->built = make_row(*it);
        insert_row(it->built);
        m_live.push_back(static_cast<int>(it - m_rows.begin()));
    }
}

// Appends rows to a list without categories that already has a row, because the row height was
// measured when the list was built. With the end at 900 and a height of 90, new rows start at 900
// and 990.
void ListView::add_rows(std::vector<Json> rows) {
    if (m_cleaned || !m_group || m_options.cat || m_rows.empty() || rows.empty())
        return;
    double y = m_layout_end;
    for (Json& row : rows) {
        m_options.data.push_back(std::move(row));
        m_rows.push_back(RowSlot{static_cast<int>(m_options.data.size()), y, nullptr});
        y += m_row_height;
    }
    m_layout_end = y;
    // The background reaches to the new end, as when the list was made.
    if (m_background) {
        const double h = height();
        m_background->set_size(m_background->width(), h);
        m_background->y = h / 2;
    }
    // A range from 1 to 0 can never equal a real one, so the next sync_rows does its work instead
    // of returning early.
    m_synced_from = 1;
    m_synced_to = 0;
    sync_rows();
}

// Moves the slots and the layout's end, not the display objects; addOnTop moves those itself.
void ListView::shift_layout(double dy) {
    for (auto& slot : m_rows)
        slot.y += dy;
    m_layout_end += dy;
    m_synced_from = 1;
    m_synced_to = 0;
}

// Jumps without animation or limits; the target is stored in yVal as well.
void ListView::setYPos(double y) {
    m_group->y = y;
    yVal = y;
    m_module.move_cat();
    sync_rows();
}

void ListView::scrollTo(double y) {
    yVal = y;
    // Starts the clock now, so the first step does not count the time since the last scrolling.
    m_module.momentum_clock = Runtime::get().getTimer();
    m_module.start(Step::scroll_to);
    // Momentum would otherwise move the list in the same frames.
    m_module.stop(Step::momentum);
}

double ListView::getyVal() const {
    auto g = m_module.list_group();
    return g ? g->y : m_group->y;
}

void ListView::addScrollBar(double r, double g, double b, double a) {
    if (scrollBar)
        removeScrollBar();
    double viewport = m_module.view_h - top - bottom;
    double h = height();
    // Chosen so that the bar's end reaches the viewport's end with the list: a viewport of 1000
    // and a list of 2000 give 2000000 / 3000 = 666.7.
    double bar_h = viewport * h / (2 * h - viewport);
    // A list no taller than half the viewport gets no bar: the formula gives
    // no positive height there.
    if (!(bar_h > 0) || !std::isfinite(bar_h))
        return;
    double right = min_vis_x() + visible_width();
    // The bar goes beside the list, not into it, so it does not scroll along with the rows.
    Group* parent = m_group->parent() ? m_group->parent() : &Display::stage();
    scrollBar = Display::newRoundedRect(parent, right - 8, 0, 5, bar_h, 2);
    scrollBar->setFillColor(r, g, b, a);
    yRatio = bar_h / h;
    // Continues from a bar removed earlier, and uses that position just once.
    if (m_module.sbY) {
        scrollBar->y = *m_module.sbY;
        m_module.sbY.reset();
    } else {
        scrollBar->y = top + 5 + bar_h / 2;
    }
    m_module.fade_bar(0, 400);
}

void ListView::removeScrollBar() {
    if (!scrollBar)
        return;
    m_module.sbY = scrollBar->y;
    scrollBar->removeSelf();
    scrollBar.reset();
}

void ListView::addOnTop(const ObjectPtr& obj, double x, double y) {
    if (!obj || m_cleaned)
        return;
    // Taken before anything moves; headers, background and built rows all make room by this
    // height.
    double h = obj->height();
    for (const auto& child : m_group->children())
        if (child != obj)
            child->y += h;
    // Rows that are not built move with the layout.
    shift_layout(h);
    // Sets built rows from their slots, so the shown and the computed positions agree.
    for (const auto& slot : m_rows)
        if (slot.built)
            slot.built->y = slot.y;
    m_group->insert(obj);
    obj->x = x;
    obj->y = y;
    m_extras.push_back(obj);
    sync_rows();
}

void ListView::addOnBottom(const ObjectPtr& obj, double x, std::optional<double> y) {
    if (!obj || m_cleaned)
        return;
    // Starts below the laid-out rows, built or not, and below anything added earlier that reaches
    // further.
    double below = m_layout_end;
    if (m_group->numChildren() > 0)
        below = std::max(below, m_group->local_bounds().yMax);
    m_group->insert(obj);
    obj->x = x;
    // Turns the top edge into the anchor's position: an object 40 high with anchorY 0.5 gets its y
    // 20 below the end.
    obj->y = y ? *y : below + obj->height() * obj->anchorY;
    m_extras.push_back(obj);
}

// Empties the list but leaves its group in place. Steps, listener and animation stop first, so
// nothing moves the rows while they are removed.
void ListView::cleanUp() {
    m_module.stop_all();
    if (m_sync_listener)
        Runtime::get().remove_listener(m_sync_listener);
    m_sync_listener = 0;
    if (tween) {
        Runtime::get().cancel_transition(tween);
        tween = 0;
    }
    if (m_group) {
        // Goes backwards because a removal shifts the indexes of the children after it.
        for (int i = m_group->numChildren(); i >= 1; --i)
            if (auto child = m_group->child(i))
                child->removeSelf();
    }
    for (auto& slot : m_rows)
        slot.built.reset();
    m_live.clear();
    m_rows.clear();
    m_extras.clear();
    c.clear();
    m_background.reset();
    m_layout_end = 0;
    // From here on sync_rows, add_rows, addOnTop and addOnBottom do nothing.
    m_cleaned = true;
    // Leaves the bar's y in the module for the next list of this variant.
    removeScrollBar();
}

// ---- module operations ---------------------------------------------------------

namespace {

ListPtr make_list(Variant variant, ListOptions options) {
    auto& mod = module(variant);
    // Must come before the list is built, because its headers and rows read these sizes.
    mod.load_geometry();
    // The order pointer, like isLocked below, is read before the options are moved into the list.
    std::vector<Json>* order = options.order;
    if (variant == Variant::older) {
        // These options do not apply to the older form, so they are turned off whatever the caller
        // set.
        options.preventCategoryHeaders = false;
        options.isDerirHeader = false;
        options.useDefaultCells = false;
    }
    bool locked = options.isLocked;
    auto list = std::make_shared<ListView>(mod, std::move(options));
    mod.adopt(*list, order);
    // Set after the build; from here the shared steps and touch handling act on the new list.
    mod.current = list;
    mod.locked = locked;
    // Rows follow the list wherever it moves: drags, momentum, spring-back
    // animations and screens that move the list or its parents directly.
    mod.follow(list);
    return list;
}

} // namespace

ListPtr newList(ListOptions options) {
    return make_list(Variant::current, std::move(options));
}
ListPtr newListOlder(ListOptions options) {
    return make_list(Variant::older, std::move(options));
}

ScrollState scroll_state(Variant variant) {
    auto& mod = module(variant);
    ScrollState s;
    s.velocity = mod.velocity;
    s.keeping_headers = mod.running(Step::keeper);
    s.tracking = mod.running(Step::tracker);
    s.pressed_step = mod.running(Step::pressed);
    s.momentum = mod.running(Step::momentum);
    s.scrolling_to = mod.running(Step::scroll_to);
    return s;
}

ListPtr current_list(Variant variant) {
    return module(variant).current;
}

// The geometry is left alone, since making a list reads it afresh.
void reset_module() {
    for (auto v : {Variant::current, Variant::older}) {
        auto& mod = module(v);
        mod.steps = {};
        mod.current.reset();
        mod.locked = false;
        mod.velocity = 0;
        mod.momentum_clock = 0;
        mod.prev_list_pos.reset();
        mod.prev_time = 0;
        mod.sbY.reset();
        mod.pressed_normal.reset();
        mod.pressed_over.reset();
    }
}

// Rows carry an id tag while headers and the background do not, so a touch on those gives no id. A
// target without a numeric id is treated the same way.
std::optional<int> released_row_id(const platform::TouchEvent& event) {
    if (!event.target)
        return std::nullopt;
    const Json& tag = event.target->tag;
    auto it = tag.find("id");
    if (it == tag.end() || !it->is_number())
        return std::nullopt;
    return it->get<int>();
}

} // namespace ui::tableView
