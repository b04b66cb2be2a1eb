/*
 * The layout check: one walk over the visible tree in drawing order collects
 * the texts (by the box their glyphs fill) and the objects that hide what
 * lies below them; one picture of the screen with every text taken away
 * gives what lies behind each text, for its contrast.
 */
#include "platform/backends/layout_check.h"

#include "platform/display/display.h"
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace platform {

namespace {

// Glyph boxes that share less than this (content units, each way) touch
// rather than overlap; anti-aliasing alone makes a unit of difference.
constexpr double k_slack = 1.0;
constexpr double k_min_contrast = 3.0;

struct Item {
    const DisplayObject* object = nullptr;
    Bounds box;        // content units: glyphs of a text, the covered box of a shape
    std::size_t order; // drawing order
    double alpha = 1;  // with every ancestor's
    bool text = false;
    bool veil = false;    // a half-transparent shape over what a pop-up sets aside
    bool scrolls = false; // in a list that scrolls: it may pass under fixed bars and off the screen
    Point quad[4];        // a text's glyph box as drawn, turned with the text
};

bool is_text(const DisplayObject& o) {
    return o.kind() == DisplayObject::Kind::Text || o.kind() == DisplayObject::Kind::EmbossedText;
}

Bounds transformed(const Bounds& b, const Affine& t) {
    const Point corners[4] = {t.apply({b.xMin, b.yMin}), t.apply({b.xMax, b.yMin}), t.apply({b.xMin, b.yMax}),
                              t.apply({b.xMax, b.yMax})};
    Bounds out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Point& p : corners) {
        out.xMin = std::min(out.xMin, p.x);
        out.yMin = std::min(out.yMin, p.y);
        out.xMax = std::max(out.xMax, p.x);
        out.yMax = std::max(out.yMax, p.y);
    }
    return out;
}

Bounds intersection(const Bounds& a, const Bounds& b) {
    return {std::max(a.xMin, b.xMin), std::max(a.yMin, b.yMin), std::min(a.xMax, b.xMax),
            std::min(a.yMax, b.yMax)};
}

bool empty(const Bounds& b) {
    return b.xMax <= b.xMin || b.yMax <= b.yMin;
}

// True when the two boxes share more than the slack each way.
bool overlap(const Bounds& a, const Bounds& b) {
    const Bounds i = intersection(a, b);
    return i.width() > k_slack && i.height() > k_slack;
}

// Two glyph boxes, each turned as its text is drawn, overlap when no edge
// direction of either separates them by more than the slack.
bool quads_overlap(const Point (&a)[4], const Point (&b)[4]) {
    for (const Point(*q)[4] : {&a, &b}) {
        for (int e = 0; e < 4; ++e) {
            const Point p0 = (*q)[e], p1 = (*q)[(e + 1) % 4];
            double nx = -(p1.y - p0.y), ny = p1.x - p0.x;
            const double len = std::hypot(nx, ny);
            if (len < 1e-9)
                continue;
            nx /= len;
            ny /= len;
            double a_min = HUGE_VAL, a_max = -HUGE_VAL, b_min = HUGE_VAL, b_max = -HUGE_VAL;
            for (const Point& p : a) {
                a_min = std::min(a_min, p.x * nx + p.y * ny);
                a_max = std::max(a_max, p.x * nx + p.y * ny);
            }
            for (const Point& p : b) {
                b_min = std::min(b_min, p.x * nx + p.y * ny);
                b_max = std::max(b_max, p.x * nx + p.y * ny);
            }
            if (std::min(a_max, b_max) - std::max(a_min, b_min) <= k_slack)
                return false;
        }
    }
    return true;
}

bool axis_aligned(const Affine& t) {
    return std::abs(t.b) < 1e-9 && std::abs(t.c) < 1e-9;
}

bool opaque_paint(const Paint& p) {
    if (p.kind == Paint::Kind::Solid)
        return p.top.a >= 254;
    if (p.kind == Paint::Kind::Gradient)
        return p.top.a >= 254 && p.bottom.a >= 254;
    return false;
}

// The part of a shape that surely hides what lies below it; a circle hides
// the square inside it.
std::optional<Bounds> covered_box(const DisplayObject& o, const Affine& t) {
    if (!axis_aligned(t) || !opaque_paint(o.fill))
        return std::nullopt;
    switch (o.kind()) {
    case DisplayObject::Kind::Rect:
    case DisplayObject::Kind::RoundedRect:
    case DisplayObject::Kind::Image:
        return transformed(o.local_bounds(), t);
    case DisplayObject::Kind::Circle: {
        Bounds b = transformed(o.local_bounds(), t);
        const double mx = b.width() * 0.146, my = b.height() * 0.146;
        return Bounds{b.xMin + mx, b.yMin + my, b.xMax - mx, b.yMax - my};
    }
    default:
        return std::nullopt;
    }
}

class Walk {
  public:
    explicit Walk(const Bounds& screen) : m_screen(screen) {}

    void visit(const DisplayObject& o, double alpha, const std::optional<Bounds>& clip,
               bool scrolls = false) {
        if (!o.isVisible || o.alpha <= 0)
            return;
        if (o.tag.is_object() && o.tag.contains("scrolls") && o.tag["scrolls"].is_boolean() &&
            o.tag["scrolls"].get<bool>())
            scrolls = true;
        alpha *= o.alpha;
        const Affine t = o.content_transform();
        if (o.kind() == DisplayObject::Kind::Group) {
            const auto& g = static_cast<const Group&>(o);
            std::optional<Bounds> inner = clip;
            if (auto m = g.mask_bounds()) {
                const Bounds mb = transformed(*m, t);
                inner = inner ? intersection(*inner, mb) : mb;
            }
            for (const auto& child : g.children())
                if (child)
                    visit(*child, alpha, inner, scrolls);
            return;
        }
        Item item;
        item.object = &o;
        item.order = m_order++;
        item.alpha = alpha;
        item.scrolls = scrolls;
        if (is_text(o)) {
            const auto& text = static_cast<const TextObject&>(o);
            if (text.text().find_first_not_of(" \n\t") == std::string::npos)
                return;
            item.text = true;
            const Bounds ink = text_ink_bounds(text);
            item.box = transformed(ink, t);
            item.quad[0] = t.apply({ink.xMin, ink.yMin});
            item.quad[1] = t.apply({ink.xMax, ink.yMin});
            item.quad[2] = t.apply({ink.xMax, ink.yMax});
            item.quad[3] = t.apply({ink.xMin, ink.yMax});
        } else {
            // A veil: a shape of a colour half seen through, drawn over what
            // a pop-up sets aside. What lies below it is not for reading.
            const double opacity = alpha * (o.fill.kind == Paint::Kind::None ? 0 : o.fill.top.a / 255);
            item.veil =
                opacity >= 0.3 && opacity < 0.99 &&
                (o.kind() == DisplayObject::Kind::Rect || o.kind() == DisplayObject::Kind::RoundedRect) &&
                axis_aligned(t);
            if (item.veil) {
                item.box = transformed(o.local_bounds(), t);
            } else {
                if (alpha < 0.99)
                    return;
                auto covered = covered_box(o, t);
                if (!covered)
                    return;
                item.box = *covered;
            }
        }
        if (clip)
            item.box = intersection(item.box, *clip);
        if (empty(item.box) || !overlap(item.box, m_screen))
            return;
        (item.text ? texts : covers).push_back(item);
    }

    std::vector<Item> texts, covers;

  private:
    Bounds m_screen;
    std::size_t m_order = 0;
};

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::round(v * 10) / 10 + 0.0);
    return buf;
}

std::string box_text(const Bounds& b) {
    return "(" + number(b.xMin) + "," + number(b.yMin) + ")-(" + number(b.xMax) + "," + number(b.yMax) + ")";
}

std::string describe(const Item& item) {
    std::string out;
    if (item.text) {
        out = "\"";
        for (char c : static_cast<const TextObject*>(item.object)->text())
            out += c == '\n' ? std::string("\\n") : std::string(1, c);
        out += "\"";
    } else if (item.object->kind() == DisplayObject::Kind::Image) {
        out = "image \"" + static_cast<const ImageObject*>(item.object)->path() + "\"";
    } else {
        out = item.object->kind() == DisplayObject::Kind::Circle ? "circle" : "rect";
    }
    const DisplayObject* named = item.object;
    while (named && named->name.empty())
        named = named->parent();
    if (named)
        out += " (in \"" + named->name + "\")";
    return out + " at " + box_text(item.box);
}

bool line_matches(const std::string& text, const std::string& wanted) {
    if (text == wanted)
        return true;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(start, end - start, wanted) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A text is named by its words, one of its lines, its own name or the name
// of a group it lies in (a button's label by the button).
bool allowed(const std::set<std::string>& list, const DisplayObject& o) {
    const std::string& text = static_cast<const TextObject&>(o).text();
    for (const auto& wanted : list) {
        if (line_matches(text, wanted))
            return true;
        for (const DisplayObject* named = &o; named; named = named->parent())
            if (!named->name.empty() && named->name == wanted)
                return true;
    }
    return false;
}

// Images hide what lies below where their pixels are opaque; the share of
// opaque pixels of the image inside a box tells whether a text there is
// hidden.
class ImageOpacity {
  public:
    double opaque_share(const ImageObject& image, const Bounds& content_box) {
        auto it = m_images.find(image.path());
        if (it == m_images.end())
            it = m_images.emplace(image.path(), read_image(image.path())).first;
        const Pixmap& pm = it->second;
        if (pm.width <= 0 || pm.height <= 0)
            return image.missing() ? 1.0 : 0.0;
        auto inverse = image.content_transform().inverse();
        if (!inverse)
            return 0;
        const Bounds local = image.local_bounds();
        Bounds src = image.source_rect.value_or(Bounds{0, 0, double(pm.width), double(pm.height)});
        int opaque = 0, total = 0;
        const int steps = 12;
        for (int i = 0; i < steps; ++i)
            for (int j = 0; j < steps; ++j) {
                const double cx = content_box.xMin + (i + 0.5) * content_box.width() / steps;
                const double cy = content_box.yMin + (j + 0.5) * content_box.height() / steps;
                const Point l = inverse->apply({cx, cy});
                if (!local.contains(l.x, l.y) || local.width() <= 0 || local.height() <= 0)
                    continue;
                const int px = static_cast<int>(src.xMin + (l.x - local.xMin) / local.width() * src.width());
                const int py =
                    static_cast<int>(src.yMin + (l.y - local.yMin) / local.height() * src.height());
                if (px < 0 || py < 0 || px >= pm.width || py >= pm.height)
                    continue;
                ++total;
                if ((pm.pixels[static_cast<std::size_t>(py) * pm.width + px] >> 24) >= 200)
                    ++opaque;
            }
        return total ? double(opaque) / total : 0.0;
    }

  private:
    std::map<std::string, Pixmap> m_images;
};

double channel(double c) {
    c /= 255;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(double r, double g, double b) {
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

struct Colour {
    double r = 0, g = 0, b = 0;
};

Colour pixel_at(const Pixmap& pm, double x, double y) {
    const int px = std::clamp(static_cast<int>(x), 0, pm.width - 1);
    const int py = std::clamp(static_cast<int>(y), 0, pm.height - 1);
    const std::uint32_t p = pm.pixels[static_cast<std::size_t>(py) * pm.width + px];
    // The screen's black ground lies under everything, so every pixel is opaque.
    return {double((p >> 16) & 0xff), double((p >> 8) & 0xff), double(p & 0xff)};
}

std::string hex(const Colour& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(std::lround(c.r)),
                  static_cast<int>(std::lround(c.g)), static_cast<int>(std::lround(c.b)));
    return buf;
}

// A text drawn first that the same text, drawn later, covers but for a
// couple of units each way.
bool is_shadow_of(const Item& below, const Item& above) {
    constexpr double offset = 2.5;
    const auto& a = static_cast<const TextObject&>(*below.object);
    const auto& b = static_cast<const TextObject&>(*above.object);
    return a.text() == b.text() && std::abs(below.box.xMin - above.box.xMin) <= offset &&
           std::abs(below.box.yMin - above.box.yMin) <= offset &&
           std::abs(below.box.xMax - above.box.xMax) <= offset &&
           std::abs(below.box.yMax - above.box.yMax) <= offset;
}

} // namespace

double contrast_ratio(double r1, double g1, double b1, double r2, double g2, double b2) {
    const double l1 = luminance(r1, g1, b1), l2 = luminance(r2, g2, b2);
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

std::vector<std::string> layout_problems(const LayoutAllowances& allowances) {
    const DisplayMetrics& m = Display::metrics();
    const Bounds screen{m.screenOriginX, m.screenOriginY, m.screenOriginX + m.viewableContentWidth,
                        m.screenOriginY + m.viewableContentHeight};
    Walk walk(screen);
    walk.visit(Display::stage(), 1.0, std::nullopt);
    std::vector<std::string> problems;
    std::vector<bool> hidden(walk.texts.size(), false), gone(walk.texts.size(), false);
    ImageOpacity images;

    // A text wholly inside an opaque object drawn after it cannot be seen
    // and counts no further (an info bar under the detail bar); one that an
    // opaque object covers in part is cut, which is a fault.
    // A text under a veil is set aside with what the veil dims, also when an
    // opaque object between the two cuts it (the calendar's texts at the
    // edge of one pop-up's panel when a second pop-up's dimming comes to
    // the front over both).
    auto veiled = [&](const Item& t) {
        for (const Item& c : walk.covers) {
            if (!c.veil || c.order < t.order || !overlap(t.box, c.box))
                continue;
            const Bounds i_box = intersection(t.box, c.box);
            if (i_box.width() * i_box.height() >= 0.5 * t.box.width() * t.box.height())
                return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < walk.texts.size(); ++i) {
        const Item& t = walk.texts[i];
        if (veiled(t)) {
            hidden[i] = gone[i] = true;
            continue;
        }
        for (const Item& c : walk.covers) {
            if (c.order < t.order || !overlap(t.box, c.box) || c.veil)
                continue;
            const bool image = c.object->kind() == DisplayObject::Kind::Image;
            const double share = image ? images.opaque_share(static_cast<const ImageObject&>(*c.object),
                                                             intersection(t.box, c.box))
                                       : 1.0;
            if (share < 0.2)
                continue;
            const Bounds i_box = intersection(t.box, c.box);
            // A picture hides a text it covers whole where its pixels are
            // opaque all over the text (the classic detail bar's plate over
            // the info bar's lines).
            if ((!image || share >= 0.98) && i_box.width() >= t.box.width() - 0.01 &&
                i_box.height() >= t.box.height() - 0.01) {
                hidden[i] = gone[i] = true;
                break;
            }
            // A list's rows pass under the bars fixed above the list.
            if (!t.scrolls || c.scrolls)
                problems.push_back(describe(t) + " lies under " + describe(c));
            hidden[i] = true;
            break;
        }
    }
    // A text drawn again a unit or two off over itself (the classic list
    // headers' shadow) is one text to read: the copy below is its shadow.
    std::vector<bool> shadow(walk.texts.size(), false);
    for (std::size_t i = 0; i < walk.texts.size(); ++i)
        for (std::size_t j = i + 1; j < walk.texts.size() && !shadow[i]; ++j)
            shadow[i] = is_shadow_of(walk.texts[i], walk.texts[j]);
    for (std::size_t i = 0; i < walk.texts.size(); ++i) {
        const Item& t = walk.texts[i];
        const Bounds& b = t.box;
        if (gone[i])
            continue;
        if (!t.scrolls && (b.xMin < screen.xMin - k_slack || b.yMin < screen.yMin - k_slack ||
                           b.xMax > screen.xMax + k_slack || b.yMax > screen.yMax + k_slack))
            problems.push_back(describe(t) + " runs outside the screen " + box_text(screen));
        if (hidden[i])
            continue;
        for (std::size_t j = i + 1; j < walk.texts.size(); ++j)
            if (!hidden[j] && !shadow[i] && !shadow[j] && overlap(b, walk.texts[j].box) &&
                quads_overlap(t.quad, walk.texts[j].quad))
                problems.push_back(describe(t) + " overlaps " + describe(walk.texts[j]));
    }

    // What lies behind the texts: the screen drawn without them.
    std::vector<DisplayObject*> taken;
    for (const Item& t : walk.texts) {
        auto* o = const_cast<DisplayObject*>(t.object);
        if (o->isVisible) {
            o->isVisible = false;
            taken.push_back(o);
        }
    }
    const Pixmap ground = render_screen();
    for (DisplayObject* o : taken)
        o->isVisible = true;
    if (ground.width <= 0 || ground.height <= 0)
        return problems;

    for (std::size_t i = 0; i < walk.texts.size(); ++i) {
        const Item& t = walk.texts[i];
        if (hidden[i] || shadow[i] || allowed(allowances.contrast, *t.object))
            continue;
        const Paint& fill = t.object->fill;
        if (fill.kind == Paint::Kind::None)
            continue;
        const Colour ink{(fill.top.r + fill.bottom.r) / 2, (fill.top.g + fill.bottom.g) / 2,
                         (fill.top.b + fill.bottom.b) / 2};
        const double a = std::clamp(t.alpha * (fill.top.a + fill.bottom.a) / 510, 0.0, 1.0);
        const Bounds on = intersection(t.box, screen);
        if (empty(on))
            continue;
        // The median over a grid of points of the glyph box: a few dark or
        // light spots behind a text neither make nor break it.
        std::vector<double> ratios;
        std::vector<Colour> grounds;
        const int cols = 16, rows = 6;
        for (int x = 0; x < cols; ++x)
            for (int y = 0; y < rows; ++y) {
                const double cx = on.xMin + (x + 0.5) * on.width() / cols;
                const double cy = on.yMin + (y + 0.5) * on.height() / rows;
                const Colour g = pixel_at(ground, cx * m.xScale(), cy * m.yScale());
                const Colour shown{a * ink.r + (1 - a) * g.r, a * ink.g + (1 - a) * g.g,
                                   a * ink.b + (1 - a) * g.b};
                ratios.push_back(contrast_ratio(shown.r, shown.g, shown.b, g.r, g.g, g.b));
                grounds.push_back(g);
            }
        std::vector<std::size_t> idx(ratios.size());
        for (std::size_t k = 0; k < idx.size(); ++k)
            idx[k] = k;
        std::sort(idx.begin(), idx.end(),
                  [&](std::size_t x, std::size_t y) { return ratios[x] < ratios[y]; });
        const std::size_t mid = idx[idx.size() / 2];
        if (ratios[mid] < k_min_contrast && !allowances.colour_pairs.count({hex(ink), hex(grounds[mid])})) {
            char ratio[32];
            std::snprintf(ratio, sizeof ratio, "%.1f:1", ratios[mid]);
            problems.push_back(describe(t) + " has a contrast of " + ratio + " (" + hex(ink) + " on " +
                               hex(grounds[mid]) + ")");
        }
    }
    return problems;
}

} // namespace platform
