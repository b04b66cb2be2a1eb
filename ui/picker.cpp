/*
 * The wheel picker: building, dragging, fling, snap and the reading rule.
 */
#include "ui/picker.h"

#include "core/value.h"
#include "platform/ascii.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ui {

using namespace platform;

namespace {

// Runs a wheel of entries as display objects in a masked group whose origin is the box's centre,
// so an entry at y 0 is the one chosen. A touch drags the entries and measures speed; on release
// the per-frame listener carries the throw on, slows it and hands over to the snap, which animates
// the nearest entry to the centre and then reports through onSpin. The chosen value is read back
// from the positions, with the last reading kept for the moments between entries. Entries may be
// any JSON value, and the same text form serves for display and for comparison.
std::string text_form(const Json& v) {
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number())
        return core::number_text(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? "true" : "false";
    return v.is_null() ? std::string("nil") : v.dump();
}

} // namespace

// Returns 0 for an index out of range, which is also the place of a centred entry, so the result
// alone does not prove that the entry exists.
double WheelPicker::entry_centre(int i) const {
    if (i < 1 || i > static_cast<int>(objs.size()))
        return 0;
    return objs[static_cast<std::size_t>(i - 1)]->y;
}

PickerPtr WheelPicker::create(Group& parent_group, const ShapePtr& box, PickerOptions options) {
    // The private Key keeps construction inside this class, so a picker is owned by a shared_ptr
    // from the start, as weak_from_this in snap requires.
    auto p = std::make_shared<WheelPicker>(Key{});
    p->box = box;
    p->params = std::move(options);
    Group* parent = box->parent() ? box->parent() : &parent_group;
    p->group = Display::newGroup(parent);
    p->group->name = "wheel";
    // The box's position becomes the group's origin, which makes y 0 the centre line for the
    // entries.
    p->group->x = box->x;
    p->group->y = box->y;
    std::vector<Json> list;
    // An empty list that was given stays empty; the numbers 1 to 12 stand in just for an unset
    // option.
    if (p->params.entries) {
        list = *p->params.entries;
    } else {
        for (int i = 1; i <= 12; ++i)
            list.emplace_back(i);
    }
    for (const auto& v : list)
        p->appendEntry(v);

    // These match a 128 by 32 mask after the same 4 is taken off the height as for a custom mask.
    // A box 256 wide and 140 high gives scales of 2 and 5.
    double divisor_w = 128, divisor_h = 28;
    std::string mask = "pickerMask.png";
    if (p->params.maskImg) {
        mask = *p->params.maskImg;
        divisor_w = p->params.maskW;
        divisor_h = p->params.maskH - 4;
    }
    p->group->setMask(mask);
    p->group->maskX = 0;
    p->group->maskY = 0;
    p->group->maskScaleX = box->width() / divisor_w;
    p->group->maskScaleY = box->height() / divisor_h;

    auto& rt = Runtime::get();
    std::weak_ptr<WheelPicker> weak = p;
    // Takes a first reading into lastValue and lastIndex shortly after creation; lastIndex stays 0
    // if no entry lies close enough to the centre line.
    rt.perform_with_delay(50, [weak](const Event&) {
        if (auto self = weak.lock(); self && !self->box->removed())
            self->getIndex();
    });
    // The screen that made the picker owns it; the box it holds only hears
    // of it, so that the box and the picker do not keep each other alive
    // when the screen lets go of both without removing the box.
    box->addTouchListener([weak](const TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->touch(e) : true;
    });
    p->m_frame_listener = rt.add_listener("enterFrame", [weak](const Event&) {
        if (auto self = weak.lock())
            self->frame();
        return false;
    });
    return p;
}

WheelPicker::~WheelPicker() {
    // The id is 0 when frame has already removed the listener because the box was gone.
    if (m_frame_listener)
        Runtime::get().remove_listener(m_frame_listener);
}

// Adds to objs and entries together, since the reading and jumping code uses one index for both.
// The box, group and params must be set before the first call.
void WheelPicker::appendEntry(const Json& v) {
    int index = static_cast<int>(objs.size()) + 1;
    ObjectPtr obj;
    if (params.entriesAreImages) {
        auto img =
            Display::newImageRect(group.get(), text_form(v), Folder::Resource, params.imgW, params.imgH);
        img->x = 0;
        // Images step by spacing plus height: 30 and 40 give centres at 0, 70 and 140. The first
        // is centred on the line, whereas a text starts with its top edge there.
        img->y = (index - 1) * (params.entrySpacing + params.imgH);
        obj = img;
    } else {
        TextOptions t;
        t.text = text_form(v);
        t.font = params.font;
        t.fontSize = params.fontSize;
        auto text = Display::newText(group.get(), t);
        text->fill = Paint::solid(params.fontColor);
        double limit = 0.95 * box->width();
        // Shrinks a text that is too wide evenly in both directions: in a box 100 wide the limit
        // is 95, so a text of 190 is scaled by 0.5.
        if (text->width() > limit && text->width() > 0) {
            double s = limit / text->width();
            text->xScale = s;
            text->yScale = s;
        }
        text->x = 0;
        // Top edge (index - 1) x spacing below the centre line; y names the centre.
        text->y = (index - 1) * params.entrySpacing + text->height() * text->yScale / 2;
        obj = text;
    }
    obj->tag["myValue"] = v;
    obj->tag["index"] = index;
    objs.push_back(obj);
    if (entries.size() < static_cast<std::size_t>(index))
        entries.resize(static_cast<std::size_t>(index));
    entries[static_cast<std::size_t>(index - 1)] = v;
}

// True once the first entry's centre is maxDist or more below the centre line, or the last one's
// that far above it. With 15, a first entry at 14 is still inside and at 15 is out. An empty wheel
// is never out.
bool WheelPicker::out_of_bounds() const {
    if (objs.empty())
        return false;
    return objs.front()->y >= params.maxDist || objs.back()->y <= -params.maxDist;
}

void WheelPicker::move_all(double by) {
    for (const auto& o : objs)
        o->y += by;
}

bool WheelPicker::touch(const TouchEvent& e) {
    double now = Runtime::get().getTimer();
    switch (e.phase) {
    case TouchPhase::began:
        Display::setFocus(box, e.id);
        isFocus = true;
        lastTime = now;
        y0 = e.y;
        dy = dt = spd = 0;
        // Putting a finger down ends a throw that is still running.
        scrolling = false;
        break;
    case TouchPhase::moved:
        // A move within the same millisecond is skipped to avoid dividing by zero; y0 stays as it
        // was, so the next move includes the distance.
        if (!isFocus || now <= lastTime)
            break;
        dy = e.y - y0;
        dt = now - lastTime;
        // Units per millisecond; the release multiplies by spdBump, and frame treats the result as
        // units per second. With 1000 the wheel goes on at finger speed, with 500 at half of it.
        spd = dy / dt;
        lastTime = now;
        y0 = e.y;
        // Tested before moving, so the step that crosses the limit still counts; after it the
        // wheel stands still until the release lets it snap back.
        if (!out_of_bounds())
            move_all(dy);
        break;
    case TouchPhase::ended:
    case TouchPhase::cancelled:
        if (!isFocus)
            break;
        Display::setFocus(nullptr, e.id);
        isFocus = false;
        spd *= params.spdBump;
        // A finger that rested longer than maxThrowTime before lifting throws nothing.
        if (now - lastTime > params.maxThrowTime)
            spd = 0;
        spd = std::clamp(spd, -params.maxSpd, params.maxSpd);
        // Set even at zero speed, because the next frame then finds the speed below minSpeed and
        // snaps.
        scrolling = true;
        break;
    }
    return true;
}

void WheelPicker::frame() {
    if (box->removed()) {
        Runtime::get().remove_listener(m_frame_listener);
        // Clearing the id keeps the destructor from removing the listener a second time.
        m_frame_listener = 0;
        return;
    }
    if (!scrolling)
        return;
    double now = Runtime::get().getTimer();
    double step = spd * (now - lastTime) / 1000;
    // The loss is per frame, not per time. At speed 1000 and drag 0.1, a 16 ms frame moves the
    // wheel 16 and leaves 900.
    spd *= 1 - params.drag;
    lastTime = now;
    move_all(step);
    if (std::abs(spd) < params.minSpeed || out_of_bounds()) {
        spd = 0;
        scrolling = false;
        snap();
    }
}

// Moves the whole wheel by the distance that centres the nearest entry; if that one stands at -12,
// each entry travels 12 down. On a tie the earlier entry wins.
void WheelPicker::snap() {
    if (objs.empty())
        return;
    std::size_t best = 0;
    for (std::size_t i = 1; i < objs.size(); ++i)
        if (std::abs(objs[i]->y) < std::abs(objs[best]->y))
            best = i;
    double offset = -objs[best]->y;
    auto& rt = Runtime::get();
    std::weak_ptr<WheelPicker> weak = weak_from_this();
    for (std::size_t i = 0; i < objs.size(); ++i) {
        // An older animation of the same entry would otherwise pull against the new one.
        rt.cancel_transitions_of(objs[i].get());
        TransitionParams p;
        p.time = 250;
        p.easing = Easing::outCirc;
        p.to = {{Prop::y, objs[i]->y + offset}};
        // Attached to the last entry alone, so onSpin runs once per snap and not once per entry.
        if (i + 1 == objs.size())
            p.onComplete = [weak] {
                auto self = weak.lock();
                if (self && self->params.onSpin)
                    self->params.onSpin(*self);
            };
        rt.transition_to(objs[i], p);
    }
}

// Takes the first entry within minDelta of the centre line and stores it in lastValue and
// lastIndex. Between entries the previous value is returned, or null JSON if there has been none.
Json WheelPicker::getValue() {
    for (std::size_t i = 0; i < objs.size(); ++i) {
        if (std::abs(objs[i]->y) <= params.minDelta) {
            lastValue = entries[i];
            lastIndex = static_cast<int>(i) + 1;
            return lastValue;
        }
    }
    return lastValue;
}

int WheelPicker::getIndex() {
    getValue();
    return lastIndex;
}

// Moves at once, without animation, and calls onSpin before returning. The index is not checked
// here; setValue and setIndex pass 1 to the number of entries.
void WheelPicker::jump_to(int i) {
    auto& rt = Runtime::get();
    for (const auto& o : objs)
        rt.cancel_transitions_of(o.get());
    move_all(-objs[static_cast<std::size_t>(i - 1)]->y);
    lastValue = entries[static_cast<std::size_t>(i - 1)];
    if (params.onSpin)
        params.onSpin(*this);
}

// Compares text without regard to ASCII case, so the boolean true matches the string "TRUE". The
// loop runs to the end, so the last of several equal entries wins.
bool WheelPicker::setValue(const Json& v) {
    std::string wanted = platform::ascii_lower(text_form(v));
    int match = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (platform::ascii_lower(text_form(entries[i])) == wanted)
            match = static_cast<int>(i) + 1;
    if (match == 0)
        return false;
    jump_to(match);
    return true;
}

bool WheelPicker::setIndex(double i) {
    // The negated test also rejects NaN, and the floor test rejects fractions such as 2.5.
    if (!(i >= 1) || i > static_cast<double>(objs.size()) || std::floor(i) != i)
        return false;
    jump_to(static_cast<int>(i));
    return true;
}

namespace newPicker {

Made create(Group* parent, double left, double top, double width, double height,
            const std::vector<Json>& entries, std::function<void(WheelPicker&)> onSpin) {
    Made made;
    made.group = Display::newGroup(parent);
    made.group->name = "newPicker";
    // The band is as high as entrySpacing below and centred in the box: top 100 and height 212 put
    // its upper edge at 179.5.
    auto band = Display::newRect(made.group.get(), left, top + height / 2 - 53.0 / 2, width, 53);
    fill_with(*band, core::theme().colourCyan);
    auto box = Display::newRect(made.group.get(), left, top, width, height);
    box->setFillColor(0, 0, 0, 0.1);
    box->isHitTestable = true;

    PickerOptions options;
    options.entries = entries;
    options.onSpin = std::move(onSpin);
    options.entrySpacing = 53;
    options.fontSize = 40;
    options.fontColor = rgba(core::theme().listtextcolorDerir);
    options.font = system_font_bold;
    options.maskImg = "graphics/pickerMask.png";
    options.maskW = 128;
    options.maskH = 32;
    options.spdBump = 1000;
    options.drag = 0.05;
    made.picker = WheelPicker::create(*made.group, box, std::move(options));

    // Made after the wheel so that the outline lies over it; without a fill the entries stay
    // visible.
    made.frame = Display::newRect(made.group.get(), left, top, width, height);
    made.frame->fill = Paint::none();
    made.frame->strokeWidth = 3;
    made.frame->stroke = rgba(core::theme().listtextcolorDerir);
    return made;
}

} // namespace newPicker

} // namespace ui
