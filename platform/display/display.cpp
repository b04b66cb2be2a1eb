/*
 * Display objects and groups: placement by anchor, transforms, bounds,
 * listeners, removal, and the sizes of texts and images. The factory, the
 * stage, touch dispatch and hit testing live in stage.cpp.
 */
#include "platform/display/display.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// Works out where objects lie and keeps the tree consistent. A local box, taken from size and
// anchor, from points or from children, is carried through the transforms of the parent chain into
// content coordinates. Texts take their size from the installed display services, or from a rough
// estimate when none are set. A group owns its children through shared pointers while each child
// points back with a raw one, so insertion, detaching and destruction must update both sides.
// Removal marks a whole subtree, after which insertion, text changes and event delivery do
// nothing.
Bounds transform_box(const Bounds& box, const Affine& m) {
    Point corners[4] = {m.apply({box.xMin, box.yMin}), m.apply({box.xMax, box.yMin}),
                        m.apply({box.xMin, box.yMax}), m.apply({box.xMax, box.yMax})};
    Bounds out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const auto& c : corners) {
        out.xMin = std::min(out.xMin, c.x);
        out.yMin = std::min(out.yMin, c.y);
        out.xMax = std::max(out.xMax, c.x);
        out.yMax = std::max(out.yMax, c.y);
    }
    return out;
}

// The flag is needed because a default Bounds is a zero box at the origin: uniting a child at
// 100..200 with it would give 0..200.
void unite(Bounds& into, const Bounds& b, bool& first) {
    if (first) {
        into = b;
        first = false;
        return;
    }
    into.xMin = std::min(into.xMin, b.xMin);
    into.yMin = std::min(into.yMin, b.yMin);
    into.xMax = std::max(into.xMax, b.xMax);
    into.yMax = std::max(into.yMax, b.yMax);
}

// Counts code points, not bytes, so that a rough width of Thai or Chinese
// text is not three times too wide.
std::size_t count_code_points(const std::string& s, std::size_t from, std::size_t to) {
    std::size_t n = 0;
    for (std::size_t i = from; i < to; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

// ---- geometry -------------------------------------------------------------

Affine Affine::then(const Affine& o) const {
    // The order matters: a scale of 2 followed by a shift of 10 takes 3 to 16, while the shift
    // followed by the scale would take it to 26.
    return {o.a * a + o.c * b, o.b * a + o.d * b,       o.a * c + o.c * d,
            o.b * c + o.d * d, o.a * e + o.c * f + o.e, o.b * e + o.d * f + o.f};
}

Point Affine::apply(Point p) const {
    return {a * p.x + c * p.y + e, b * p.x + d * p.y + f};
}

std::optional<Affine> Affine::inverse() const {
    double det = a * d - b * c;
    // A zero scale anywhere in the chain makes the determinant 0: the plane is flattened and no
    // point can be mapped back.
    if (!std::isfinite(det) || std::abs(det) < 1e-12)
        return std::nullopt;
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The shift is carried back through the inverted matrix and negated: scale 2 with shift 10
    // becomes scale 0.5 with shift -5, which takes 16 back to 3.
    return Affine{ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f)};
}

const char* to_string(TouchPhase p) {
    switch (p) {
    case TouchPhase::began:
        return "began";
    case TouchPhase::moved:
        return "moved";
    case TouchPhase::ended:
        return "ended";
    case TouchPhase::cancelled:
        return "cancelled";
    }
    return "cancelled";
}

TextSize RoughDisplayServices::measure_text(const std::string& text, const std::string&, double size,
                                            double box_width, TextAlign) {
    double char_w = 0.55 * size, line_h = 1.2 * size;
    double widest = 0;
    double lines = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        double w = static_cast<double>(count_code_points(text, start, end)) * char_w;
        if (box_width > 0 && w > box_width) {
            // Wraps by width alone, not at word ends: at size 20 a character is 11 wide, so 25
            // characters take 275 and a box of 100 gives ceil(2.75) = 3 lines.
            lines += std::ceil(w / box_width);
            widest = box_width;
        } else {
            lines += 1;
            widest = std::max(widest, w);
        }
        // Tested after the line is counted, so an empty text is one line high and a text ending in
        // a line break has an empty last line.
        if (end == text.size())
            break;
        start = end + 1;
    }
    return {widest, lines * line_h};
}

std::vector<TextLine> RoughDisplayServices::lay_out_lines(const std::string& text, const std::string&,
                                                          double size, double box_width) {
    // As measure_text counts: 0.55 em a character, 1.2 em a line.
    const double char_w = 0.55 * size, line_h = 1.2 * size;
    // At size 20 a box of 100 holds 9 characters. The minimum of 1 keeps a box narrower than one
    // character from giving 0, which stands for no wrapping.
    const std::size_t per_line =
        box_width > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>(box_width / char_w)) : 0;
    std::vector<TextLine> lines;
    auto add = [&](std::size_t start, std::size_t end) {
        const double top = static_cast<double>(lines.size()) * line_h;
        lines.push_back({start, end - start, top, top + line_h});
    };
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        std::size_t line_start = start, count = 0;
        for (std::size_t i = start; i < end; ++i) {
            // Continuation bytes are passed over, so a wrap can only fall before the first byte of
            // a character and never splits one.
            if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                continue;
            // Tested before the character is counted, so a line that is exactly full is not
            // followed by an empty one.
            if (per_line > 0 && count == per_line) {
                add(line_start, i);
                line_start = i;
                count = 0;
            }
            ++count;
        }
        // The line break belongs to the line it ends, so the lines cover the text without gaps:
        // "ab\ncd" gives start 0, length 3 and start 3, length 2.
        add(line_start, last ? end : end + 1);
        if (last)
            break;
        start = end + 1;
    }
    return lines;
}

bool RoughDisplayServices::image_size(const std::string&, double&, double&) {
    return false;
}

namespace {
// Not owned: whoever installs services must keep them alive until others, or null, are installed.
DisplayServices* g_services = nullptr;
}

void set_display_services(DisplayServices* services) {
    g_services = services;
}

DisplayServices& display_services() {
    static RoughDisplayServices rough;
    return g_services ? *g_services : rough;
}

std::vector<TextLine> text_lines_of(const std::string& text, const std::string& font, double size,
                                    double box_width) {
    return display_services().lay_out_lines(text, font, size, box_width);
}

// ---- DisplayObject --------------------------------------------------------

DisplayObject::~DisplayObject() = default;

void DisplayObject::set_size(double w, double h) {
    // Infinity and NaN become 0 like negative sizes, so that they cannot spread into the boxes
    // computed from the size.
    m_width = std::isfinite(w) ? std::max(0.0, w) : 0;
    m_height = std::isfinite(h) ? std::max(0.0, h) : 0;
}

Bounds DisplayObject::local_bounds() const {
    double w = width(), h = height();
    // A 100 by 40 object with anchorX 0 and anchorY 0.5 spans 0..100 and -20..20.
    return {-anchorX * w, -anchorY * h, (1 - anchorX) * w, (1 - anchorY) * h};
}

Affine DisplayObject::local_transform() const {
    double rad = rotation * std::numbers::pi / 180.0;
    double cs = std::cos(rad), sn = std::sin(rad);
    // Scale applies first, then rotation, then the move to x, y. As y grows downwards, a positive
    // angle turns clockwise: at 90 degrees (1, 0) goes to (0, 1).
    return {cs * xScale, sn * xScale, -sn * yScale, cs * yScale, x, y};
}

Affine DisplayObject::content_transform() const {
    Affine m = local_transform();
    // For a tree that is not attached to the stage, the walk ends at its topmost group, and the
    // result is in the coordinates around that group.
    for (const Group* g = m_parent; g; g = g->m_parent)
        m = m.then(g->local_transform());
    return m;
}

Bounds DisplayObject::contentBounds() const {
    if (m_kind == Kind::Group) {
        const auto& kids = static_cast<const Group*>(this)->children();
        Bounds out;
        bool first = true;
        // Each child is mapped to content by itself, because boxing a box makes it grow: a square
        // of side 10 turned by 45 degrees in a group turned back by 45 measures 10 here, but 20 if
        // the group's local box were transformed.
        for (const auto& child : kids)
            unite(out, child->contentBounds(), first);
        // An empty group gives a box without size at its own origin, not at the content's 0, 0.
        if (first) {
            Point origin = localToContent(0, 0);
            return {origin.x, origin.y, origin.x, origin.y};
        }
        return out;
    }
    return transform_box(local_bounds(), content_transform());
}

Point DisplayObject::localToContent(double lx, double ly) const {
    return content_transform().apply({lx, ly});
}

Point DisplayObject::contentToLocal(double cx, double cy) const {
    auto inv = content_transform().inverse();
    return inv ? inv->apply({cx, cy}) : Point{0, 0};
}

bool DisplayObject::on_stage() const {
    const DisplayObject* o = this;
    for (;;) {
        if (o->m_removed || !o->isVisible || o->alpha <= 0)
            return false;
        // Only the stage counts as a valid root, so a visible object in a detached group is not on
        // stage.
        if (!o->m_parent)
            return o == &Display::stage();
        o = o->m_parent;
    }
}

double DisplayObject::effective_alpha() const {
    double a = alpha;
    for (const Group* g = m_parent; g; g = g->m_parent)
        a *= g->alpha;
    // The factors multiply, 0.5 inside 0.5 giving 0.25. The clamp is needed as alpha is a public
    // field that can be set outside 0..1.
    return std::clamp(a, 0.0, 1.0);
}

void DisplayObject::removeSelf() {
    if (m_removed || this == &Display::stage())
        return;
    // The parent's list may hold the last reference, and detach would then destroy the object
    // before mark_removed has run.
    auto keep = shared_from_this();
    if (m_parent)
        m_parent->detach(this);
    mark_removed();
}

void DisplayObject::mark_removed() {
    if (m_removed)
        return;
    // Set before the cleanup, so that a call coming back to this object from one of the steps
    // below returns at once.
    m_removed = true;
    Runtime::get().cancel_transitions_of(this);
    Display::release_focus_of(this);
    // This also frees what the listeners captured, which ends the cycle of a listener holding its
    // own object.
    m_touch.clear();
    m_tap.clear();
    on_removed();
}

void DisplayObject::toFront() {
    if (m_removed || !m_parent)
        return;
    auto& kids = m_parent->m_children;
    auto it = std::find_if(kids.begin(), kids.end(), [this](const ObjectPtr& p) { return p.get() == this; });
    // The end of the list is the front. Rotating keeps the others in order: B to the front turns
    // A, B, C into A, C, B.
    if (it != kids.end())
        std::rotate(it, it + 1, kids.end());
}

void DisplayObject::toBack() {
    if (m_removed || !m_parent)
        return;
    auto& kids = m_parent->m_children;
    auto it = std::find_if(kids.begin(), kids.end(), [this](const ObjectPtr& p) { return p.get() == this; });
    if (it != kids.end())
        std::rotate(kids.begin(), it, it + 1);
}

namespace {

// One counter for touch and tap listeners, so that removeListener can take
// an id of either kind.
ListenerId next_listener_id() {
    static ListenerId next = 1;
    return next++;
}

} // namespace

ListenerId DisplayObject::addTouchListener(TouchListener fn) {
    ListenerId id = next_listener_id();
    // An id is handed out even when nothing is stored; removing it later simply finds no entry.
    if (!m_removed && fn)
        m_touch.emplace_back(id, std::move(fn));
    return id;
}

ListenerId DisplayObject::addTapListener(TapListener fn) {
    ListenerId id = next_listener_id();
    if (!m_removed && fn)
        m_tap.emplace_back(id, std::move(fn));
    return id;
}

void DisplayObject::removeListener(ListenerId id) {
    std::erase_if(m_touch, [id](const auto& e) { return e.first == id; });
    std::erase_if(m_tap, [id](const auto& e) { return e.first == id; });
}

namespace {

// Runs the listeners of one object in order. A listener removed, or the
// object removed, by an earlier listener is not called. A listener that
// throws counts as having handled the event, so that the event does not go
// on to the objects below after a failure.
template <typename Event, typename Fn>
bool run_listeners(DisplayObject& obj, const std::vector<std::pair<ListenerId, Fn>>& list, const Event& e,
                   const char* where) {
    // The copy keeps the loop valid and the running function alive when a listener adds or removes
    // listeners. One added meanwhile waits for the next event.
    auto snapshot = list;
    bool handled = false;
    for (const auto& [id, fn] : snapshot) {
        if (obj.removed())
            break;
        // Looks in the live list, not the copy, to notice entries that an earlier listener took
        // out.
        bool present =
            std::any_of(list.begin(), list.end(), [id = id](const auto& l) { return l.first == id; });
        if (!present)
            continue;
        bool result = false, finished = false;
        Runtime::get().run_catching(
            [&] {
                result = fn(e);
                finished = true;
            },
            where);
        // A true result does not stop the loop: the object's remaining listeners still run, and
        // only the return value reflects it.
        handled = handled || result || !finished;
    }
    return handled;
}

} // namespace

bool DisplayObject::deliver_touch(const TouchEvent& e) {
    if (m_removed || m_touch.empty())
        return false;
    // A listener may drop the last other reference to this object; without this one, the list
    // being walked would be destroyed with it.
    auto keep = shared_from_this();
    return run_listeners(*this, m_touch, e, "touch listener");
}

bool DisplayObject::deliver_tap(const TapEvent& e) {
    if (m_removed || m_tap.empty())
        return false;
    auto keep = shared_from_this();
    return run_listeners(*this, m_tap, e, "tap listener");
}

double DisplayObject::get_prop(Prop p) const {
    switch (p) {
    case Prop::x:
        return x;
    case Prop::y:
        return y;
    case Prop::xScale:
        return xScale;
    case Prop::yScale:
        return yScale;
    case Prop::rotation:
        return rotation;
    case Prop::alpha:
        return alpha;
    }
    return 0;
}

void DisplayObject::set_prop(Prop p, double value) {
    switch (p) {
    case Prop::x:
        x = value;
        break;
    case Prop::y:
        y = value;
        break;
    case Prop::xScale:
        xScale = value;
        break;
    case Prop::yScale:
        yScale = value;
        break;
    case Prop::rotation:
        rotation = value;
        break;
    case Prop::alpha:
        // An animated value that overshoots to 1.2 is stored as 1; the other properties are taken
        // as they come.
        alpha = std::clamp(value, 0.0, 1.0);
        break;
    }
}

// ---- Group ----------------------------------------------------------------

Group::~Group() {
    // Children that outlive their group (a screen still holds them) must not
    // point at it any more.
    for (auto& child : m_children)
        child->m_parent = nullptr;
}

void Group::insert(ObjectPtr child) {
    insert(numChildren() + 1, std::move(child));
}

void Group::insert(int index, ObjectPtr child) {
    if (!child || m_removed || child->m_removed || child.get() == &Display::stage())
        return;
    // A group cannot go into itself or into one of its own descendants.
    for (const Group* g = this; g; g = g->m_parent)
        if (g == child.get())
            return;
    // Detaching comes before the position is worked out, since a child already in this group
    // shortens the list. Moving A of A, B, C to index 3 leaves B, C, and position 2 then gives B,
    // C, A. The child parameter keeps the object alive in between.
    if (child->m_parent)
        child->m_parent->detach(child.get());
    int pos = std::clamp(index, 1, numChildren() + 1) - 1;
    child->m_parent = this;
    m_children.insert(m_children.begin() + pos, std::move(child));
}

void Group::remove(const ObjectPtr& child) {
    // A child of another group is left alone.
    if (child && child->m_parent == this)
        child->removeSelf();
}

void Group::remove(int index) {
    if (auto c = child(index))
        c->removeSelf();
}

ObjectPtr Group::child(int index) const {
    if (index < 1 || index > numChildren())
        return nullptr;
    return m_children[static_cast<std::size_t>(index - 1)];
}

void Group::detach(DisplayObject* child) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const ObjectPtr& p) { return p.get() == child; });
    if (it == m_children.end())
        return;
    ObjectPtr keep = *it; // the child may be owned by this list alone
    m_children.erase(it);
    keep->m_parent = nullptr;
}

void Group::on_removed() {
    // The list is emptied before any child is marked, so code reached from there sees a group
    // without children and cannot disturb the loop. Nested groups pass through here again by way
    // of mark_removed.
    auto kids = std::move(m_children);
    m_children.clear();
    for (auto& child : kids) {
        child->m_parent = nullptr;
        child->mark_removed();
    }
    m_mask.reset();
}

Bounds Group::local_bounds() const {
    Bounds out;
    bool first = true;
    // Hidden children count too. Nothing is stored, so width() and height() each walk the whole
    // subtree again.
    for (const auto& child : m_children)
        unite(out, transform_box(child->local_bounds(), child->local_transform()), first);
    return out;
}

std::optional<Bounds> Group::mask_bounds() const {
    if (!m_mask)
        return std::nullopt;
    // A mirrored mask has a negative scale, which would swap the edges: width 200 at scale -0.5
    // and maskX 10 must give -40..60.
    double w = m_mask->width * std::abs(maskScaleX), h = m_mask->height * std::abs(maskScaleY);
    return Bounds{maskX - w / 2, maskY - h / 2, maskX + w / 2, maskY + h / 2};
}

// ---- shapes ---------------------------------------------------------------

void ShapeObject::append(double px, double py) {
    if (m_removed || m_kind != Kind::Line)
        return;
    // Stored relative to the line's origin, so later moves carry the point along: with the origin
    // at 100, 50, adding 130, 70 stores 30, 20.
    points.push_back({px - m_line_origin.x, py - m_line_origin.y});
}

Bounds ShapeObject::local_bounds() const {
    if (m_kind != Kind::Line && m_kind != Kind::Polygon)
        return DisplayObject::local_bounds();
    if (points.empty())
        return {};
    Bounds b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const auto& p : points) {
        b.xMin = std::min(b.xMin, p.x);
        b.yMin = std::min(b.yMin, p.y);
        b.xMax = std::max(b.xMax, p.x);
        b.yMax = std::max(b.yMax, p.y);
    }
    // Half the stroke lies on either side, which gives a level line some height: 0, 0 to 30, 0
    // with stroke 4 spans -2..32 and -2..2.
    double half = m_kind == Kind::Line ? strokeWidth / 2 : 0;
    return {b.xMin - half, b.yMin - half, b.xMax + half, b.yMax + half};
}

// ---- texts ----------------------------------------------------------------

void TextObject::setText(const std::string& t) {
    if (m_removed)
        return;
    m_text = t;
    measure();
}

void TextObject::setFont(const std::string& font) {
    if (m_removed)
        return;
    m_font = font;
    measure();
}

void TextObject::setSize(double s) {
    // An unusable size keeps the old one, along with the measurements made from it.
    if (m_removed || !std::isfinite(s) || s <= 0)
        return;
    m_size = s;
    measure();
}

// Must follow each change of text, font or size, as width() and height() return only the stored
// result.
void TextObject::measure() {
    const TextSize size = display_services().measure_text(m_text, m_font, m_size, m_box_w, align);
    // A box fixes the width (and, when given, the height); the anchor point
    // stays where it is, so x and y do not change.
    set_size(m_box_w > 0 ? m_box_w : size.width, m_box_h > 0 ? m_box_h : size.height);
}

} // namespace platform
