/*
 * The stage and the display factory: creating objects at their top-left
 * corner, the screen geometry of the 768 x 1024 canvas stretched onto the
 * device, per-touch focus, touch and tap dispatch, and hit testing through
 * every transform.
 */
#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/runtime/runtime.h"

#include <cmath>
#include <iostream>
#include <map>
#include <set>

namespace platform {

namespace {

// The factory builds objects through these: their constructors are
// protected so that nothing outside the display library makes one that is
// not owned by a shared pointer.
struct MadeGroup final : Group {
    MadeGroup() = default;
};
struct MadeShape final : ShapeObject {
    explicit MadeShape(Kind kind) : ShapeObject(kind) {}
};
struct MadeImage final : ImageObject {
    MadeImage() = default;
};
struct MadeText final : TextObject {
    MadeText(Kind kind, const TextOptions& o) : TextObject(kind) {
        align = o.align;
        m_text = o.text;
        m_font = o.font;
        m_size = std::isfinite(o.fontSize) && o.fontSize > 0 ? o.fontSize : 24;
        m_box_w = std::isfinite(o.width) ? std::max(0.0, o.width) : 0;
        m_box_h = std::isfinite(o.height) ? std::max(0.0, o.height) : 0;
        measure();
    }
};

struct TouchTrack {
    double xStart = 0, yStart = 0, time = 0;
};

struct DisplayState {
    GroupPtr stage = std::make_shared<MadeGroup>();
    DisplayMetrics metrics;
    // Focus by touch id; id 0 holds a focus that takes every touch.
    std::map<std::uint64_t, std::weak_ptr<DisplayObject>> focus;
    std::map<std::uint64_t, TouchTrack> tracks;
    std::set<std::string> missing_logged;
};

DisplayState& state() {
    // The runtime is made before the stage, so that it is destroyed after
    // it: the objects on the stage (web views, images in a transition) cancel
    // their timers and transitions on the runtime when the process ends.
    [[maybe_unused]] static Runtime& runtime_first = Runtime::get();
    static DisplayState s;
    return s;
}

Group* parent_or_stage(Group* parent) {
    return parent ? parent : state().stage.get();
}

// A tap is a release within this distance of where the touch began.
constexpr double tap_slop = 10;

// Collects the objects under the point p (in the coordinates of obj's
// parent), topmost first. A group counts as under the point when one of its
// children is, and follows them in the list.
bool collect_hits(const ObjectPtr& obj, Point p, std::vector<ObjectPtr>& out) {
    if (obj->removed())
        return false;
    bool shown = obj->isVisible && obj->alpha > 0;
    if (!shown && !obj->isHitTestable)
        return false;
    auto inverse = obj->local_transform().inverse();
    if (!inverse)
        return false;
    Point local = inverse->apply(p);
    if (obj->kind() == DisplayObject::Kind::Group) {
        auto* group = static_cast<Group*>(obj.get());
        if (auto mask = group->mask_bounds(); mask && !mask->contains(local.x, local.y))
            return false;
        // No listener runs while the hits are collected, so the list can be
        // walked in place.
        const auto& kids = group->children();
        bool any = false;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            any = collect_hits(*it, local, out) || any;
        if (any)
            out.push_back(obj);
        return any;
    }
    if (!obj->local_bounds().contains(local.x, local.y))
        return false;
    out.push_back(obj);
    return true;
}

void log_missing_image(const std::string& name, const std::string& path) {
    auto& logged = state().missing_logged;
    const std::string& key = path.empty() ? name : path;
    if (logged.insert(key).second)
        std::cerr << "image not found: " << (path.empty() ? name : path) << '\n';
}

// Resolves and sizes an image file; false when it cannot be read.
bool load_image(ImageObject& img, const std::string& file, Folder folder, std::string& path, double& w,
                double& h) {
    path = path_for_file(file, folder);
    w = h = 0;
    bool ok = !path.empty() && display_services().image_size(path, w, h) && w > 0 && h > 0;
    if (!ok) {
        log_missing_image(file, path);
        w = h = 0;
    }
    img.natural_width = w;
    img.natural_height = h;
    return ok;
}

void place_top_left(DisplayObject& obj, double left, double top) {
    obj.x = left + obj.anchorX * obj.width();
    obj.y = top + obj.anchorY * obj.height();
}

} // namespace

Group& Display::stage() {
    return *state().stage;
}
GroupPtr Display::stage_ptr() {
    return state().stage;
}
DisplayMetrics& Display::metrics() {
    return state().metrics;
}

void Display::configure(int pixel_width, int pixel_height, double safe_top_px) {
    auto& m = state().metrics;
    m.pixelWidth = pixel_width > 0 ? pixel_width : 768;
    m.pixelHeight = pixel_height > 0 ? pixel_height : 1024;
    // The canvas is stretched onto the whole screen, each direction by
    // itself: the screen origin is the canvas origin and all of the canvas is
    // visible. The canvas stays upright whatever the pixel size; a screen
    // that shows itself turned rotates its own view.
    m.contentWidth = 768;
    m.contentHeight = 1024;
    m.screenOriginX = 0;
    m.screenOriginY = 0;
    m.viewableContentWidth = m.contentWidth;
    m.viewableContentHeight = m.contentHeight;
    double inset = std::isfinite(safe_top_px) ? std::max(0.0, safe_top_px) : 0;
    m.safeAreaInsetTop = inset * m.contentHeight / m.pixelHeight;
}

void Display::reset() {
    auto& s = state();
    auto stage = s.stage;
    while (stage->numChildren() > 0)
        stage->child(stage->numChildren())->removeSelf();
    stage->m_touch.clear();
    stage->m_tap.clear();
    stage->clearMask();
    stage->x = stage->y = 0;
    stage->xScale = stage->yScale = 1;
    stage->rotation = 0;
    stage->alpha = 1;
    stage->isVisible = true;
    s.focus.clear();
    s.tracks.clear();
}

GroupPtr Display::newGroup(Group* parent) {
    return Group::create(parent);
}

GroupPtr Group::create(Group* parent) {
    auto g = std::make_shared<MadeGroup>();
    parent_or_stage(parent)->insert(g);
    return g;
}

ShapePtr Display::newRect(Group* parent, double left, double top, double w, double h) {
    auto r = std::make_shared<MadeShape>(DisplayObject::Kind::Rect);
    r->set_size(w, h);
    place_top_left(*r, left, top);
    parent_or_stage(parent)->insert(r);
    return r;
}

ShapePtr Display::newRoundedRect(Group* parent, double left, double top, double w, double h, double radius) {
    auto r = std::make_shared<MadeShape>(DisplayObject::Kind::RoundedRect);
    r->set_size(w, h);
    r->cornerRadius = std::max(0.0, radius);
    place_top_left(*r, left, top);
    parent_or_stage(parent)->insert(r);
    return r;
}

ShapePtr Display::newCircle(Group* parent, double cx, double cy, double radius) {
    auto c = std::make_shared<MadeShape>(DisplayObject::Kind::Circle);
    radius = std::max(0.0, radius);
    c->path_radius = radius;
    c->set_size(2 * radius, 2 * radius);
    c->x = cx;
    c->y = cy;
    parent_or_stage(parent)->insert(c);
    return c;
}

ShapePtr Display::newLine(Group* parent, double x1, double y1, double x2, double y2) {
    auto l = std::make_shared<MadeShape>(DisplayObject::Kind::Line);
    l->m_line_origin = {x1, y1};
    l->points = {{0, 0}, {x2 - x1, y2 - y1}};
    l->x = x1;
    l->y = y1;
    l->fill = Paint::none();
    l->stroke = {255, 255, 255, 255};
    l->strokeWidth = 1;
    parent_or_stage(parent)->insert(l);
    return l;
}

ShapePtr Display::newPolygon(Group* parent, double cx, double cy, const std::vector<Point>& vertices) {
    auto p = std::make_shared<MadeShape>(DisplayObject::Kind::Polygon);
    if (!vertices.empty()) {
        double x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
        for (const auto& v : vertices) {
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y);
            y1 = std::max(y1, v.y);
        }
        double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        for (const auto& v : vertices)
            p->points.push_back({v.x - mx, v.y - my});
        p->set_size(x1 - x0, y1 - y0);
    }
    p->x = cx;
    p->y = cy;
    parent_or_stage(parent)->insert(p);
    return p;
}

ImagePtr Display::newImage(Group* parent, const std::string& file, Folder folder, double left, double top) {
    auto img = std::make_shared<MadeImage>();
    double w = 0, h = 0;
    img->m_missing = !load_image(*img, file, folder, img->m_path, w, h);
    if (img->m_missing)
        w = h = 100; // the placeholder box
    img->set_size(w, h);
    place_top_left(*img, left, top);
    parent_or_stage(parent)->insert(img);
    return img;
}

ImagePtr Display::newImageRect(Group* parent, const std::string& file, Folder folder, double w, double h) {
    auto img = std::make_shared<MadeImage>();
    double nw = 0, nh = 0;
    img->m_missing = !load_image(*img, file, folder, img->m_path, nw, nh);
    if (w > 0 && h > 0)
        img->set_size(w, h);
    else if (!img->m_missing)
        img->set_size(nw, nh);
    else
        img->set_size(100, 100);
    place_top_left(*img, 0, 0);
    parent_or_stage(parent)->insert(img);
    return img;
}

namespace {

TextPtr make_text(DisplayObject::Kind kind, Group* parent, const TextOptions& o) {
    auto t = std::make_shared<MadeText>(kind, o);
    place_top_left(*t, o.left, o.top);
    parent_or_stage(parent)->insert(t);
    return t;
}

} // namespace

TextPtr Display::newText(Group* parent, const TextOptions& o) {
    return make_text(DisplayObject::Kind::Text, parent, o);
}

TextPtr Display::newEmbossedText(Group* parent, const TextOptions& o) {
    return make_text(DisplayObject::Kind::EmbossedText, parent, o);
}

void Group::setMask(const std::string& file, Folder folder) {
    if (m_removed)
        return;
    std::string path = path_for_file(file, folder);
    double w = 0, h = 0;
    if (path.empty() || !display_services().image_size(path, w, h) || w <= 0 || h <= 0) {
        // Without a readable mask the group shows unmasked rather than not at all.
        log_missing_image(file, path);
        m_mask.reset();
        return;
    }
    m_mask = Mask{path, w, h};
}

void Display::setFocus(const ObjectPtr& obj, std::uint64_t touch_id) {
    auto& focus = state().focus;
    if (!obj) {
        if (touch_id == 0)
            focus.clear();
        else
            focus.erase(touch_id);
        return;
    }
    if (obj->removed())
        return;
    focus[touch_id] = obj;
}

ObjectPtr Display::focus(std::uint64_t touch_id) {
    auto& focus = state().focus;
    for (std::uint64_t key : {touch_id, std::uint64_t{0}}) {
        auto it = focus.find(key);
        if (it == focus.end())
            continue;
        auto obj = it->second.lock();
        if (obj && !obj->removed())
            return obj;
        focus.erase(it);
    }
    return nullptr;
}

void Display::release_focus_of(const DisplayObject* obj) {
    auto& focus = state().focus;
    std::erase_if(focus, [obj](const auto& entry) {
        auto held = entry.second.lock();
        return !held || held.get() == obj;
    });
}

std::vector<ObjectPtr> Display::hit_test(double x, double y) {
    std::vector<ObjectPtr> out;
    auto stage = state().stage;
    if (!stage->isVisible && !stage->isHitTestable)
        return out;
    auto inverse = stage->local_transform().inverse();
    if (!inverse)
        return out;
    Point p = inverse->apply({x, y});
    auto kids = stage->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        collect_hits(*it, p, out);
    return out;
}

bool Display::touch(TouchPhase phase, double x, double y, std::uint64_t id, double time) {
    auto& s = state();
    if (phase == TouchPhase::began)
        s.tracks[id] = TouchTrack{x, y, time};
    std::optional<TouchTrack> track;
    if (auto it = s.tracks.find(id); it != s.tracks.end())
        track = it->second;
    bool finished = phase == TouchPhase::ended || phase == TouchPhase::cancelled;
    if (finished)
        s.tracks.erase(id);

    TouchEvent e;
    e.phase = phase;
    e.x = x;
    e.y = y;
    e.xStart = track ? track->xStart : x;
    e.yStart = track ? track->yStart : y;
    e.time = time;
    e.id = id;

    // A release that makes a tap taps what lay under the finger before the
    // release was handled: an alert or a pop-up that the release itself
    // opens at that point must not take the same tap as its answer.
    const bool taps =
        phase == TouchPhase::ended && track && std::hypot(x - track->xStart, y - track->yStart) <= tap_slop;
    std::vector<ObjectPtr> tap_targets;
    if (taps)
        tap_targets = hit_test(x, y);

    bool handled = false;
    if (auto held = focus(id)) {
        // A touch with a focus goes to that object alone, wherever it is.
        e.target = held;
        handled = held->deliver_touch(e);
    } else {
        for (const auto& obj : hit_test(x, y)) {
            if (obj->removed())
                continue;
            e.target = obj;
            if (obj->deliver_touch(e)) {
                handled = true;
                break;
            }
        }
        if (!handled) {
            e.target = s.stage;
            handled = s.stage->deliver_touch(e);
        }
    }

    if (finished) {
        // The touch is over: a focus that the listener did not release would
        // otherwise catch the next touch with the same id.
        s.focus.erase(id);
        if (taps) {
            TapEvent tap;
            tap.x = x;
            tap.y = y;
            tap.time = time;
            bool tapped = false;
            for (const auto& obj : tap_targets) {
                if (obj->removed())
                    continue;
                tap.target = obj;
                if (obj->deliver_tap(tap)) {
                    tapped = true;
                    break;
                }
            }
            if (!tapped) {
                tap.target = s.stage;
                tapped = s.stage->deliver_tap(tap);
            }
            handled = handled || tapped;
        }
    }
    return handled;
}

} // namespace platform
