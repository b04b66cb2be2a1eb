/*
 * Drawing the display tree with Cairo, and the captures made from it.
 *
 * The 768 x 1024 design canvas is stretched onto the device's pixels, each
 * direction by its own factor, with the canvas's top-left corner at the
 * screen's top-left corner. Every object is drawn in its own local space:
 * the painter multiplies its local transform (anchor, position, scale,
 * rotation) onto Cairo's matrix, so shapes, images and texts rotate and
 * mirror with it. Opacity is multiplied down the tree and applied to each
 * drawable, as the phone engine does, rather than composing whole groups.
 * Only masked groups are composed off-screen, to apply the mask's luminance.
 */
#include "platform/render/render.h"

#include "platform/render/images.h"
#include "platform/render/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

using namespace render_detail;

namespace {

// Captures larger than this on either side are refused.
constexpr int max_capture_side = 16384;

double channel(double v) {
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v / 255.0, 0.0, 1.0);
}

double unit(double v) {
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, 0.0, 1.0);
}

void set_colour(cairo_t* cr, const Rgba& c, double alpha) {
    cairo_set_source_rgba(cr, channel(c.r), channel(c.g), channel(c.b), channel(c.a) * alpha);
}

bool is_white(const Rgba& c) {
    return c.r >= 255 && c.g >= 255 && c.b >= 255;
}

bool finite_matrix(const cairo_matrix_t& m) {
    const double det = m.xx * m.yy - m.yx * m.xy;
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
           std::isfinite(m.x0) && std::isfinite(m.y0) && std::isfinite(det) && std::fabs(det) > 1e-18;
}

cairo_matrix_t to_cairo(const Affine& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.e, t.f);
    return m;
}

// A paint target: a Cairo surface drawing straight into a pixmap's pixels,
// so nothing is copied after drawing and a reused pixmap keeps its memory.
struct Target {
    SurfacePtr surface;
    CairoPtr cr;
    int width = 0, height = 0;
    bool ok() const { return cr && cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS; }
    // Ends drawing; the pixels are complete in the pixmap afterwards.
    void finish() {
        cr.reset();
        if (surface)
            cairo_surface_flush(surface.get());
        surface.reset();
    }
};

Target make_target(Pixmap& pm, int width, int height) {
    Target t;
    if (width <= 0 || height <= 0 || width > max_capture_side || height > max_capture_side ||
        cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) != width * 4) {
        pm = {};
        return t;
    }
    pm.width = width;
    pm.height = height;
    pm.pixels.resize(std::size_t(width) * std::size_t(height));
    t.surface.reset(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pm.pixels.data()),
                                                        CAIRO_FORMAT_ARGB32, width, height, width * 4));
    if (cairo_surface_status(t.surface.get()) != CAIRO_STATUS_SUCCESS) {
        pm = {};
        return {};
    }
    t.cr.reset(cairo_create(t.surface.get()));
    t.width = width;
    t.height = height;
    return t;
}

Pixmap to_pixmap(cairo_surface_t* surface) {
    Pixmap pm;
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return pm;
    cairo_surface_flush(surface);
    pm.width = cairo_image_surface_get_width(surface);
    pm.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    pm.pixels.resize(std::size_t(pm.width) * std::size_t(pm.height));
    for (int y = 0; y < pm.height; ++y)
        std::memcpy(&pm.pixels[std::size_t(y) * pm.width], data + std::size_t(stride) * y,
                    std::size_t(pm.width) * 4);
    return pm;
}

// The part of the file an image shows, in the file's pixels.
Bounds source_in(const ImageObject& image, double iw, double ih) {
    if (!image.source_rect)
        return {0, 0, iw, ih};
    const Bounds& r = *image.source_rect;
    return {std::clamp(r.xMin, 0.0, iw), std::clamp(r.yMin, 0.0, ih), std::clamp(r.xMax, 0.0, iw),
            std::clamp(r.yMax, 0.0, ih)};
}

// Where a picture that covers a whole target of width by height pixels
// lies: its box b under the matrix ctm, unrotated and unmirrored, and the
// key of its resampled copy. Nothing for a picture that does not cover the
// target or cannot be read.
struct ScreenCopyPlace {
    std::string key;
    Bounds src;    // the part of the file shown, in its pixels
    double iw, ih; // the file's pixel size
    int width, height;
};

std::optional<ScreenCopyPlace> screen_copy_place(const ImageObject& image, const cairo_matrix_t& ctm,
                                                 const Bounds& b, double width, double height) {
    if (ctm.xy != 0 || ctm.yx != 0 || !(ctm.xx > 0) || !(ctm.yy > 0))
        return std::nullopt;
    double x0 = b.xMin, y0 = b.yMin, x1 = b.xMax, y1 = b.yMax;
    cairo_matrix_transform_point(&ctm, &x0, &y0);
    cairo_matrix_transform_point(&ctm, &x1, &y1);
    if (!(x0 <= 0 && y0 <= 0 && x1 >= width && y1 >= height))
        return std::nullopt;
    ScreenCopyPlace p;
    p.width = static_cast<int>(width);
    p.height = static_cast<int>(height);
    if (p.width != width || p.height != height)
        return std::nullopt;
    int fw = 0, fh = 0;
    if (!cached_image_size(image.path(), fw, fh))
        return std::nullopt;
    p.iw = fw;
    p.ih = fh;
    p.src = source_in(image, p.iw, p.ih);
    if (!(p.src.width() > 0 && p.src.height() > 0 && b.width() > 0 && b.height() > 0))
        return std::nullopt;
    char place[400];
    std::snprintf(place, sizeof place, "\n=%dx%d %a %a %a %a %a %a %a %a %a %a %a %a %a %a", p.width,
                  p.height, ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0, ctm.y0, b.xMin, b.yMin, b.xMax, b.yMax,
                  p.src.xMin, p.src.yMin, p.src.xMax, p.src.yMax);
    p.key = image.path() + place;
    return p;
}

// Walks the tree and draws it into one Cairo context. The device rectangle
// is the target's pixel area; objects wholly outside it are skipped.
class Painter {
  public:
    // With screen_copies, pictures that cover the whole target are kept
    // resampled for it (see draw_screen_copy): only for the screen itself,
    // whose frames repeat, not for captures of a part of it.
    Painter(cairo_t* cr, double device_width, double device_height, bool screen_copies = false)
        : m_cr(cr), m_dev_w(device_width), m_dev_h(device_height), m_screen_copies(screen_copies) {
        // Each frame of the screen has a number of its own: the kept copies
        // remember the frame that last drew them.
        static std::uint64_t frames = 0;
        if (screen_copies)
            m_frame = ++frames;
    }

    // The number of this frame of the screen (0 for other targets).
    std::uint64_t frame() const { return m_frame; }

    // Everything drawn before cover (the last in `chain`, whose other
    // entries are its groups from the top down) is hidden by it, so it is
    // not drawn.
    void skip_to(std::vector<const DisplayObject*> chain) { m_cover_chain = std::move(chain); }

    void draw(const DisplayObject& object, double parent_alpha) {
        if (object.removed() || !object.isVisible)
            return;
        if (!m_cover_chain.empty()) {
            if (&object == m_cover_chain.back())
                m_cover_chain.clear();
            else if (std::find(m_cover_chain.begin(), m_cover_chain.end(), &object) == m_cover_chain.end())
                return;
        }
        const double alpha = parent_alpha * unit(object.alpha);
        if (!(alpha > 0))
            return;
        cairo_matrix_t outer;
        cairo_get_matrix(m_cr, &outer);
        const cairo_matrix_t local = to_cairo(object.local_transform());
        cairo_matrix_t combined;
        cairo_matrix_multiply(&combined, &local, &outer);
        // A scale of zero (or a value that is not a number) leaves nothing to
        // draw; Cairo would refuse the matrix and stop drawing altogether.
        if (!finite_matrix(combined))
            return;
        cairo_save(m_cr);
        cairo_set_matrix(m_cr, &combined);
        draw_local(object, alpha);
        cairo_restore(m_cr);
    }

  private:
    void draw_local(const DisplayObject& object, double alpha) {
        switch (object.kind()) {
        case DisplayObject::Kind::Group:
            if (auto* g = dynamic_cast<const Group*>(&object))
                draw_group(*g, alpha);
            break;
        case DisplayObject::Kind::Rect:
        case DisplayObject::Kind::RoundedRect:
        case DisplayObject::Kind::Circle:
        case DisplayObject::Kind::Line:
        case DisplayObject::Kind::Polygon:
            if (auto* s = dynamic_cast<const ShapeObject*>(&object))
                draw_shape(*s, alpha);
            break;
        case DisplayObject::Kind::Image:
            if (auto* i = dynamic_cast<const ImageObject*>(&object))
                draw_image(*i, alpha);
            break;
        case DisplayObject::Kind::Text:
        case DisplayObject::Kind::EmbossedText:
            if (auto* t = dynamic_cast<const TextObject*>(&object))
                draw_text(*t, alpha);
            break;
        }
    }

    // True when the local box, grown by pad on each side, reaches into the
    // device rectangle under the current matrix.
    bool in_view(const Bounds& b, double pad) const {
        if (!std::isfinite(pad) || pad < 0)
            pad = 0;
        const double xs[2] = {b.xMin - pad, b.xMax + pad}, ys[2] = {b.yMin - pad, b.yMax + pad};
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        for (double x : xs)
            for (double y : ys) {
                double dx = x, dy = y;
                cairo_user_to_device(m_cr, &dx, &dy);
                x0 = std::min(x0, dx);
                y0 = std::min(y0, dy);
                x1 = std::max(x1, dx);
                y1 = std::max(y1, dy);
            }
        return x1 >= 0 && y1 >= 0 && x0 <= m_dev_w && y0 <= m_dev_h;
    }

    void draw_group(const Group& group, double alpha) {
        SharedSurface mask;
        if (const auto& m = group.mask())
            mask = cached_mask(m->path);
        if (!mask) {
            for (const auto& child : group.children())
                if (child)
                    draw(*child, alpha);
            return;
        }
        // The mask image is centred on the group's origin moved by maskX and
        // maskY and scaled by maskScaleX and maskScaleY; everything outside it
        // is hidden, and inside it the image's luminance is the opacity.
        const double mw = cairo_image_surface_get_width(mask.get());
        const double mh = cairo_image_surface_get_height(mask.get());
        cairo_matrix_t group_m, mask_m;
        cairo_get_matrix(m_cr, &group_m);
        mask_m = group_m;
        cairo_matrix_translate(&mask_m, group.maskX, group.maskY);
        cairo_matrix_scale(&mask_m, group.maskScaleX, group.maskScaleY);
        cairo_matrix_translate(&mask_m, -mw / 2, -mh / 2);
        if (!finite_matrix(mask_m))
            return;
        cairo_set_matrix(m_cr, &mask_m);
        if (!in_view({0, 0, mw, mh}, 0)) {
            cairo_set_matrix(m_cr, &group_m);
            return;
        }
        cairo_rectangle(m_cr, 0, 0, mw, mh);
        cairo_set_matrix(m_cr, &group_m);
        cairo_clip(m_cr); // keeps the off-screen layer no larger than the mask

        cairo_push_group(m_cr);
        for (const auto& child : group.children())
            if (child)
                draw(*child, alpha);
        PatternPtr content(cairo_pop_group(m_cr));
        cairo_set_source(m_cr, content.get());
        cairo_set_matrix(m_cr, &mask_m);
        cairo_mask_surface(m_cr, mask.get(), 0, 0);
        cairo_set_matrix(m_cr, &group_m);
    }

    // Sets the fill as the source: one colour, or the vertical gradient from
    // the top of the box to its bottom. False when there is nothing to fill.
    bool set_fill(const Paint& fill, const Bounds& box, double alpha) {
        switch (fill.kind) {
        case Paint::Kind::None:
            return false;
        case Paint::Kind::Solid:
            set_colour(m_cr, fill.top, alpha);
            return true;
        case Paint::Kind::Gradient: {
            PatternPtr g(cairo_pattern_create_linear(0, box.yMin, 0, box.yMax));
            cairo_pattern_add_color_stop_rgba(g.get(), 0, channel(fill.top.r), channel(fill.top.g),
                                              channel(fill.top.b), channel(fill.top.a) * alpha);
            cairo_pattern_add_color_stop_rgba(g.get(), 1, channel(fill.bottom.r), channel(fill.bottom.g),
                                              channel(fill.bottom.b), channel(fill.bottom.a) * alpha);
            cairo_set_source(m_cr, g.get());
            return true;
        }
        }
        return false;
    }

    bool stroked(const DisplayObject& o) const {
        return std::isfinite(o.strokeWidth) && o.strokeWidth > 0 && channel(o.stroke.a) > 0;
    }

    // Fills and then strokes the current path.
    void fill_and_stroke(const DisplayObject& o, const Bounds& box, double alpha) {
        if (set_fill(o.fill, box, alpha))
            cairo_fill_preserve(m_cr);
        if (stroked(o)) {
            set_colour(m_cr, o.stroke, alpha);
            cairo_set_line_width(m_cr, o.strokeWidth);
            cairo_stroke_preserve(m_cr);
        }
        cairo_new_path(m_cr);
    }

    void rounded_rect_path(const Bounds& b, double radius) {
        const double r =
            std::clamp(std::isfinite(radius) ? radius : 0.0, 0.0, std::min(b.width(), b.height()) / 2);
        if (r <= 0) {
            cairo_rectangle(m_cr, b.xMin, b.yMin, b.width(), b.height());
            return;
        }
        cairo_new_sub_path(m_cr);
        cairo_arc(m_cr, b.xMax - r, b.yMin + r, r, -M_PI / 2, 0);
        cairo_arc(m_cr, b.xMax - r, b.yMax - r, r, 0, M_PI / 2);
        cairo_arc(m_cr, b.xMin + r, b.yMax - r, r, M_PI / 2, M_PI);
        cairo_arc(m_cr, b.xMin + r, b.yMin + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(m_cr);
    }

    void draw_shape(const ShapeObject& s, double alpha) {
        const Bounds b = s.local_bounds();
        const double pad = stroked(s) ? s.strokeWidth : 0;
        if (!in_view(b, pad + 1))
            return;
        switch (s.kind()) {
        case DisplayObject::Kind::Rect:
            cairo_rectangle(m_cr, b.xMin, b.yMin, b.width(), b.height());
            fill_and_stroke(s, b, alpha);
            break;
        case DisplayObject::Kind::RoundedRect:
            rounded_rect_path(b, s.cornerRadius);
            fill_and_stroke(s, b, alpha);
            break;
        case DisplayObject::Kind::Circle: {
            const double r = s.path_radius > 0 ? s.path_radius : std::min(b.width(), b.height()) / 2;
            cairo_new_sub_path(m_cr);
            cairo_arc(m_cr, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, r, 0, 2 * M_PI);
            cairo_close_path(m_cr);
            fill_and_stroke(s, b, alpha);
            break;
        }
        case DisplayObject::Kind::Line:
            // A line has no fill: its colour is the stroke and its width the
            // stroke width.
            if (s.points.size() < 2 || !stroked(s))
                break;
            cairo_move_to(m_cr, s.points[0].x, s.points[0].y);
            for (std::size_t i = 1; i < s.points.size(); ++i)
                cairo_line_to(m_cr, s.points[i].x, s.points[i].y);
            set_colour(m_cr, s.stroke, alpha);
            cairo_set_line_width(m_cr, s.strokeWidth);
            cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(m_cr);
            break;
        case DisplayObject::Kind::Polygon:
            if (s.points.size() < 3)
                break;
            cairo_move_to(m_cr, s.points[0].x, s.points[0].y);
            for (std::size_t i = 1; i < s.points.size(); ++i)
                cairo_line_to(m_cr, s.points[i].x, s.points[i].y);
            cairo_close_path(m_cr);
            fill_and_stroke(s, b, alpha);
            break;
        default:
            break;
        }
    }

    // A missing picture shows as a light grey box with a red cross and a
    // dark border, so it is plain to see on any screen.
    void draw_placeholder(const Bounds& b, double alpha) {
        if (b.width() <= 0 || b.height() <= 0)
            return;
        cairo_rectangle(m_cr, b.xMin, b.yMin, b.width(), b.height());
        cairo_set_source_rgba(m_cr, 0.86, 0.86, 0.86, alpha);
        cairo_fill(m_cr);
        const double w = std::clamp(std::min(b.width(), b.height()) / 24, 1.0, 4.0);
        cairo_set_line_width(m_cr, w);
        cairo_move_to(m_cr, b.xMin, b.yMin);
        cairo_line_to(m_cr, b.xMax, b.yMax);
        cairo_move_to(m_cr, b.xMax, b.yMin);
        cairo_line_to(m_cr, b.xMin, b.yMax);
        cairo_set_source_rgba(m_cr, 0.86, 0.08, 0.08, alpha);
        cairo_stroke(m_cr);
        cairo_rectangle(m_cr, b.xMin + w / 2, b.yMin + w / 2, b.width() - w, b.height() - w);
        cairo_set_source_rgba(m_cr, 0.3, 0.3, 0.3, alpha);
        cairo_stroke(m_cr);
    }

    void draw_image(const ImageObject& image, double alpha) {
        const Bounds b = image.local_bounds();
        if (!in_view(b, 1))
            return;
        if (image.missing()) {
            draw_placeholder(b, alpha);
            return;
        }
        // A fill colour other than white tints the picture: each channel is
        // multiplied by it, and its alpha by the fill's alpha.
        const bool tinted = image.fill.kind == Paint::Kind::Solid && !is_white(image.fill.top);
        const double tint_alpha = image.fill.kind == Paint::Kind::Solid ? channel(image.fill.top.a) : 1;
        if (!tinted && m_screen_copies && draw_screen_copy(image, b, alpha * tint_alpha))
            return;
        SharedSurface surface;
        std::string key = image.path();
        if (tinted) {
            const Rgba& t = image.fill.top;
            const int r = int(std::lround(channel(t.r) * 255)), g = int(std::lround(channel(t.g) * 255)),
                      bl = int(std::lround(channel(t.b) * 255));
            key += '\n' + std::to_string((r << 16) | (g << 8) | bl);
            surface = frame_image(key, [&] { return cached_tinted_image(image.path(), r, g, bl); });
        } else {
            surface = frame_image(key, [&] { return cached_image(image.path()); });
        }
        if (!surface) {
            // The file went away or was damaged after the object was made.
            draw_placeholder(b, alpha);
            return;
        }
        const double iw = cairo_image_surface_get_width(surface.get());
        const double ih = cairo_image_surface_get_height(surface.get());
        const Bounds src = source_in(image, iw, ih);
        if (!(src.width() > 0 && src.height() > 0 && b.width() > 0 && b.height() > 0))
            return;
        const auto reduce = [&](int level) {
            return frame_image(key + "\n@" + std::to_string(level),
                               [&] { return cached_reduced(key, image.path(), surface, level); });
        };
        if (m_screen_copies &&
            draw_kept_copy(image, key, b, surface, src, iw, ih, alpha * tint_alpha, reduce))
            return;
        paint_picture(m_cr, surface, b, src, iw, ih, alpha * tint_alpha, reduce);
    }

    // A smaller picture (a calendar cell's, a button's) drawn unrotated and
    // not on the move is kept scaled at the pixel size and the sub-pixel
    // offset it is drawn at, and later frames only blend that copy in,
    // unscaled: resampling the pictures every frame was most of a warm
    // frame's work. The copy is drawn as the picture itself would be, at
    // full opacity, so the frame's pixels stay the same (the object's
    // opacity is applied when the copy is blended, within a level or two of
    // rounding). A picture on the move is drawn directly, so that a glide
    // keeps no copies.
    template <class Reduce>
    bool draw_kept_copy(const ImageObject& image, const std::string& key, const Bounds& b,
                        const SharedSurface& surface, const Bounds& src, double iw, double ih, double alpha,
                        Reduce reduce) {
        cairo_matrix_t ctm;
        cairo_get_matrix(m_cr, &ctm);
        if (ctm.xy != 0 || ctm.yx != 0 || !(ctm.xx > 0) || !(ctm.yy > 0))
            return false;
        const double x0 = ctm.xx * b.xMin + ctm.x0, y0 = ctm.yy * b.yMin + ctm.y0;
        const double x1 = ctm.xx * b.xMax + ctm.x0, y1 = ctm.yy * b.yMax + ctm.y0;
        const double ox = std::floor(x0), oy = std::floor(y0);
        const double w = std::ceil(x1) - ox, h = std::ceil(y1) - oy;
        // Only small pictures are kept (a calendar cell covers about a
        // fiftieth of the screen): larger ones would take the copies' budget
        // for few pictures, and a full-screen one has its own copy
        // (draw_screen_copy).
        if (!(w > 0 && h > 0) || w * h > m_dev_w * m_dev_h / 32)
            return false;
        char place[300];
        std::snprintf(place, sizeof place, "\n#%gx%g %a %a %a %a %a %a %a %a %a %a", w, h, ctm.xx, ctm.yy,
                      x0 - ox, y0 - oy, b.width(), b.height(), src.xMin, src.yMin, src.xMax, src.yMax);
        const std::string copy_key = key + place;
        if (SharedSurface copy = find_drawn_copy(copy_key, image.path(), m_frame)) {
            blend_copy(copy, ox, oy, alpha);
            return true;
        }
        // One place remembered per object: a picture seen at another place
        // than in the frame before is moving and drawn directly. A picture
        // seen for the first time gets its copy at once, so that the second
        // frame of a new screen is already a warm one.
        std::string& last = image.last_drawn_place;
        const bool moved = !last.empty() && last != copy_key;
        last = copy_key;
        if (moved || !room_for_drawn_copy(std::size_t(w * h * 4), m_frame))
            return false;
        SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h)));
        if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS)
            return false;
        {
            CairoPtr cr(cairo_create(out.get()));
            cairo_matrix_t at = ctm;
            at.x0 -= ox;
            at.y0 -= oy;
            cairo_set_matrix(cr.get(), &at);
            paint_picture(cr.get(), surface, b, src, iw, ih, 1, reduce);
        }
        cairo_surface_flush(out.get());
        SharedSurface copy = share_surface(out.release());
        keep_drawn_copy(copy_key, image.path(), copy, m_frame);
        blend_copy(copy, ox, oy, alpha);
        return true;
    }

    // Blends a kept copy in at a whole device pixel.
    void blend_copy(const SharedSurface& copy, double x, double y, double alpha) {
        cairo_save(m_cr);
        cairo_identity_matrix(m_cr);
        cairo_set_source_surface(m_cr, copy.get(), x, y);
        cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_NEAREST);
        cairo_rectangle(m_cr, x, y, cairo_image_surface_get_width(copy.get()),
                        cairo_image_surface_get_height(copy.get()));
        cairo_clip(m_cr);
        cairo_paint_with_alpha(m_cr, alpha);
        cairo_restore(m_cr);
    }

    // Draws the src part of a picture (a file of iw by ih pixels, decoded
    // into surface, which may be smaller than the file) into the box b of
    // the current user space. reduce(level) gives the picture halved level
    // times.
    template <class Reduce>
    static void paint_picture(cairo_t* cr, SharedSurface surface, const Bounds& b, Bounds src, double iw,
                              double ih, double alpha, Reduce reduce) {
        cairo_save(cr);
        cairo_rectangle(cr, b.xMin, b.yMin, b.width(), b.height());
        cairo_clip(cr);
        cairo_translate(cr, b.xMin, b.yMin);
        cairo_scale(cr, b.width() / src.width(), b.height() / src.height());
        const double sw = cairo_image_surface_get_width(surface.get());
        const double sh = cairo_image_surface_get_height(surface.get());
        if (sw != iw || sh != ih) {
            // Decoded smaller than the file: its pixels stand for several.
            const double fx = sw / iw, fy = sh / ih;
            cairo_scale(cr, 1 / fx, 1 / fy);
            src = {src.xMin * fx, src.yMin * fy, src.xMax * fx, src.yMax * fy};
            iw = sw;
            ih = sh;
        }
        // How many device pixels one pixel of the file covers, along each
        // of the file's axes. A picture drawn at under half its size is
        // drawn from a copy halved often enough, so that bilinear filtering
        // (much cheaper than a full resampling filter) does not alias.
        double ux = 1, uy = 0, vx = 0, vy = 1;
        cairo_user_to_device_distance(cr, &ux, &uy);
        cairo_user_to_device_distance(cr, &vx, &vy);
        const double coverage = std::max(std::hypot(ux, uy), std::hypot(vx, vy));
        int level = 0;
        for (double c = coverage; c < 0.5 && level < 12; c *= 2)
            ++level;
        if (level > 0) {
            if (SharedSurface reduced = reduce(level)) {
                const double fx = cairo_image_surface_get_width(reduced.get()) / iw;
                const double fy = cairo_image_surface_get_height(reduced.get()) / ih;
                cairo_scale(cr, 1 / fx, 1 / fy);
                src = {src.xMin * fx, src.yMin * fy, src.xMax * fx, src.yMax * fy};
                surface = reduced;
            }
        }
        cairo_set_source_surface(cr, surface.get(), -src.xMin, -src.yMin);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }

    // A large picture whose box covers the whole screen (a wallpaper) is
    // scaled once for the place it lies at. It is drawn directly, from the
    // picture decoded at the size it is drawn at; when it is opaque it then
    // covers every pixel of the frame, so the frame itself is kept as its
    // scaled copy, and later frames only copy that copy, with the pixels a
    // direct draw gives. Only the copy stays cached, not the decoded
    // picture. A picture on the move (at another place than in the frame
    // before) is drawn directly, so that a transition keeps no copies.
    bool draw_screen_copy(const ImageObject& image, const Bounds& b, double alpha) {
        cairo_matrix_t ctm;
        cairo_get_matrix(m_cr, &ctm);
        const auto place = screen_copy_place(image, ctm, b, m_dev_w, m_dev_h);
        if (!place)
            return false;
        // A copy the size of the screen only pays for a picture at least as
        // large: a smaller one costs less memory kept as it is.
        if (place->iw * place->ih < double(place->width) * place->height)
            return false;
        if (ScaledSurface copy = find_scaled_image(place->key, image.path(), m_frame); copy.surface) {
            cairo_save(m_cr);
            cairo_identity_matrix(m_cr);
            // An opaque copy at full opacity replaces what lies below it, so
            // it is copied rather than blended (the same pixels, faster).
            if (copy.opaque && alpha == 1)
                cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(m_cr, copy.surface.get(), 0, 0);
            cairo_paint_with_alpha(m_cr, alpha);
            cairo_restore(m_cr);
            return true;
        }
        // One place remembered per file: a picture seen at another place
        // than in the frame before is moving.
        static std::unordered_map<std::string, std::string> last_place;
        if (last_place.size() > 64)
            last_place.clear();
        std::string& last = last_place[image.path()];
        const bool still = last == place->key;
        const bool moved = !last.empty() && !still;
        last = place->key;
        if (moved || alpha != 1)
            return false;
        // Device pixels per file pixel, along the axis drawn largest.
        const Bounds& src = place->src;
        const double scale = std::max(ctm.xx * b.width() / src.width(), ctm.yy * b.height() / src.height());
        bool opaque = false;
        SharedSurface picture = decoded_for_drawn_scale(image.path(), scale, opaque);
        if (!picture)
            return false;
        paint_picture(m_cr, picture, b, src, place->iw, place->ih, alpha, [&](int level) {
            SharedSurface r = picture;
            for (int i = 0; i < level && r; ++i)
                r = halved(r);
            return r;
        });
        // The frame is kept from the first frame at a place on, so that the
        // second frame after the start is already a warm one (a picture on
        // the move never gets here). Inside a masked group the picture is
        // drawn into the group's own layer, and the frame does not show it
        // alone.
        if (opaque && cairo_get_group_target(m_cr) == cairo_get_target(m_cr)) {
            keep_scaled_image(place->key, image.path(), scale, copy_of_target(), true, m_frame);
            // The decoded picture, the largest block this process holds, is
            // let go now; the allocator would keep its pages otherwise.
            picture.reset();
            malloc_trim(0);
        }
        return true;
    }

    // The pixels drawn so far, as a surface of their own.
    SharedSurface copy_of_target() const {
        cairo_surface_t* target = cairo_get_target(m_cr);
        if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
            cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
            return {};
        cairo_surface_flush(target);
        const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
        SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS)
            return {};
        const int ts = cairo_image_surface_get_stride(target), os = cairo_image_surface_get_stride(out.get());
        const unsigned char* from = cairo_image_surface_get_data(target);
        unsigned char* to = cairo_image_surface_get_data(out.get());
        for (int y = 0; y < h; ++y)
            std::memcpy(to + std::size_t(os) * y, from + std::size_t(ts) * y, std::size_t(w) * 4);
        cairo_surface_mark_dirty(out.get());
        return share_surface(out.release());
    }

    void show_layout_at(const ShapedText& shaped, double x, double y) {
        cairo_move_to(m_cr, x, y);
        pango_cairo_show_layout(m_cr, shaped.layout.get());
        cairo_new_path(m_cr);
    }

    void draw_text(const TextObject& text, double alpha) {
        const Bounds b = text.local_bounds();
        const bool embossed = text.kind() == DisplayObject::Kind::EmbossedText;
        // Glyphs may reach a little past the measured box (accents, Thai
        // vowel marks), so the visibility test allows for it.
        if (!in_view(b, text.size() * 0.5 + 2) || text.text().empty())
            return;
        auto shaped = shaped_text(text.text(), text.font(), text.size(), text.box_width(), text.align);
        cairo_save(m_cr);
        if (text.box_height() > 0) {
            cairo_rectangle(m_cr, b.xMin, b.yMin, b.width(), b.height());
            cairo_clip(m_cr);
        }
        const double x = b.xMin + shaped->origin_x, y = b.yMin + shaped->origin_y;
        if (embossed) {
            // A dark copy one unit up and left, a light one one unit down and
            // right, then the text itself: it looks pressed into the surface.
            set_colour(m_cr, text.emboss_shadow, alpha);
            show_layout_at(*shaped, x - 1, y - 1);
            set_colour(m_cr, text.emboss_highlight, alpha);
            show_layout_at(*shaped, x + 1, y + 1);
        }
        if (set_fill(text.fill, b, alpha))
            show_layout_at(*shaped, x, y);
        cairo_restore(m_cr);
    }

    // The caches check the file on every look-up; within one frame a
    // picture drawn many times is looked up once.
    template <class Load> SharedSurface frame_image(const std::string& key, Load load) {
        auto it = m_frame_images.find(key);
        if (it == m_frame_images.end())
            it = m_frame_images.emplace(key, load()).first;
        return it->second;
    }

    cairo_t* m_cr;
    double m_dev_w, m_dev_h;
    bool m_screen_copies;
    std::uint64_t m_frame = 0;
    std::vector<const DisplayObject*> m_cover_chain;
    std::unordered_map<std::string, SharedSurface> m_frame_images;
};

// Finds the last object in drawing order that paints every pixel of a
// target of width by height pixels opaquely: an opaque rectangle or an
// opaque picture kept resampled for the screen, unrotated, at full opacity,
// covering the target. What is drawn before it cannot be seen. Only the top
// few levels of the tree are searched, where backgrounds lie; masked groups
// are not entered, as their masks let what lies below show through.
class CoverFinder {
  public:
    CoverFinder(double width, double height) : m_w(width), m_h(height) {}

    std::vector<const DisplayObject*> find(const DisplayObject& stage, const cairo_matrix_t& base) {
        visit(stage, base, 1.0, 0);
        return m_best;
    }

  private:
    static constexpr int max_depth = 6;

    void visit(const DisplayObject& object, const cairo_matrix_t& outer, double parent_alpha, int depth) {
        if (object.removed() || !object.isVisible)
            return;
        // The same steps as the painter's, so the matrices agree exactly.
        const double alpha = parent_alpha * unit(object.alpha);
        if (!(alpha > 0))
            return;
        const cairo_matrix_t local = to_cairo(object.local_transform());
        cairo_matrix_t combined;
        cairo_matrix_multiply(&combined, &local, &outer);
        if (!finite_matrix(combined))
            return;
        m_path.push_back(&object);
        if (object.kind() == DisplayObject::Kind::Group) {
            const auto& group = static_cast<const Group&>(object);
            if (!group.mask() && depth < max_depth)
                for (const auto& child : group.children())
                    if (child)
                        visit(*child, combined, alpha, depth + 1);
        } else if (alpha == 1 && covers(object, combined)) {
            m_best = m_path;
        }
        m_path.pop_back();
    }

    bool covers(const DisplayObject& object, const cairo_matrix_t& m) const {
        const Bounds b = object.local_bounds();
        if (object.kind() == DisplayObject::Kind::Rect) {
            const Paint& f = object.fill;
            const bool opaque =
                (f.kind == Paint::Kind::Solid && channel(f.top.a) == 1) ||
                (f.kind == Paint::Kind::Gradient && channel(f.top.a) == 1 && channel(f.bottom.a) == 1);
            if (!opaque || m.xy != 0 || m.yx != 0)
                return false;
            double x0 = b.xMin, y0 = b.yMin, x1 = b.xMax, y1 = b.yMax;
            cairo_matrix_transform_point(&m, &x0, &y0);
            cairo_matrix_transform_point(&m, &x1, &y1);
            return std::min(x0, x1) <= 0 && std::min(y0, y1) <= 0 && std::max(x0, x1) >= m_w &&
                   std::max(y0, y1) >= m_h;
        }
        if (object.kind() != DisplayObject::Kind::Image)
            return false;
        const auto& image = static_cast<const ImageObject&>(object);
        // Untinted and at full opacity, as draw_image then draws its copy.
        if (image.missing() || (image.fill.kind == Paint::Kind::Solid &&
                                !(is_white(image.fill.top) && channel(image.fill.top.a) == 1)))
            return false;
        const auto place = screen_copy_place(image, m, b, m_w, m_h);
        return place && find_scaled_image(place->key, image.path()).opaque;
    }

    double m_w, m_h;
    std::vector<const DisplayObject*> m_path, m_best;
};

// The files of every picture on the stage, drawn or not.
void add_files_of(const DisplayObject& object, std::unordered_set<std::string>& files) {
    if (object.kind() == DisplayObject::Kind::Image) {
        if (auto* i = dynamic_cast<const ImageObject*>(&object))
            files.insert(i->path());
    } else if (object.kind() == DisplayObject::Kind::Group) {
        for (const auto& child : static_cast<const Group&>(object).children())
            if (child)
                add_files_of(*child, files);
    }
}
std::unordered_set<std::string> files_on_stage() {
    std::unordered_set<std::string> files;
    add_files_of(Display::stage(), files);
    return files;
}

// Draws the stage into a target whose pixel (0, 0) shows the device pixel
// (origin_x, origin_y), over the screen's black background.
void paint_stage(Target& t, double origin_x, double origin_y, bool screen_copies = false) {
    const DisplayMetrics& m = Display::metrics();
    cairo_matrix_t base;
    cairo_matrix_init(&base, m.xScale(), 0, 0, m.yScale(), -origin_x, -origin_y);
    // When something opaque covers the whole target, neither the black
    // background nor anything drawn before it shows: the frame buffer is
    // then painted over whole and not cleared first.
    std::vector<const DisplayObject*> cover;
    if (screen_copies && finite_matrix(base))
        cover = CoverFinder(t.width, t.height).find(Display::stage(), base);
    if (cover.empty()) {
        cairo_set_operator(t.cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(t.cr.get(), 0, 0, 0);
        cairo_paint(t.cr.get());
        cairo_set_operator(t.cr.get(), CAIRO_OPERATOR_OVER);
    }
    if (!finite_matrix(base))
        return;
    cairo_set_matrix(t.cr.get(), &base);
    Painter painter(t.cr.get(), t.width, t.height, screen_copies);
    painter.skip_to(std::move(cover));
    painter.draw(Display::stage(), 1.0);
    // Copies of pictures only screens that are gone drew (neither the
    // current screen nor the one it covers) are let go at once rather than
    // when the budget runs out, and their pages with them.
    if (screen_copies && drop_copies_not_drawn_by(painter.frame(), files_on_stage()))
        malloc_trim(0);
}

bool ends_with_ci(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    if (s.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i])
            return false;
    return true;
}

} // namespace

bool image_file_size(const std::string& path, double& width, double& height) {
    int w = 0, h = 0;
    if (!cached_image_size(path, w, h))
        return false;
    width = w;
    height = h;
    return true;
}

void screen_changed(ScreenLeft left) {
    next_screen(left == ScreenLeft::covered);
    // The copies of the screens gone are let go before the new screen's
    // first frame, which may need the room.
    if (drop_copies_not_drawn_by(0, files_on_stage()))
        malloc_trim(0);
}

bool keeps_copies_of(const std::string& path) {
    return render_detail::keeps_copies_of(path);
}

namespace {

// The renderer's measure and image sizes, as the display tree asks for them.
class RendererServices final : public DisplayServices {
  public:
    TextSize measure_text(const std::string& text, const std::string& font, double size, double box_width,
                          TextAlign align) override {
        return platform::measure_text(text, font, size, box_width, align);
    }
    std::vector<TextLine> lay_out_lines(const std::string& text, const std::string& font, double size,
                                        double box_width) override {
        return platform::lay_out_lines(text, font, size, box_width);
    }
    bool image_size(const std::string& path, double& width, double& height) override {
        return image_file_size(path, width, height);
    }
};

} // namespace

void install_render_services() {
    static RendererServices services;
    set_display_services(&services);
    prepare_text_shaping();
}

void render_screen(Pixmap& into) {
    const DisplayMetrics& m = Display::metrics();
    Target t = make_target(into, m.pixelWidth, m.pixelHeight);
    if (!t.ok()) {
        into = {};
        return;
    }
    paint_stage(t, 0, 0, true);
    t.finish();
}

Pixmap render_screen() {
    Pixmap pm;
    render_screen(pm);
    return pm;
}

Pixmap render_bounds(const Bounds& bounds) {
    const DisplayMetrics& m = Display::metrics();
    const double xs = m.xScale(), ys = m.yScale();
    if (!std::isfinite(bounds.xMin * xs) || !std::isfinite(bounds.xMax * xs) ||
        !std::isfinite(bounds.yMin * ys) || !std::isfinite(bounds.yMax * ys))
        return {};
    // The capture covers the part of the screen inside the rectangle.
    const int x0 = std::clamp(static_cast<int>(std::floor(bounds.xMin * xs + 1e-9)), 0, m.pixelWidth);
    const int y0 = std::clamp(static_cast<int>(std::floor(bounds.yMin * ys + 1e-9)), 0, m.pixelHeight);
    const int x1 = std::clamp(static_cast<int>(std::ceil(bounds.xMax * xs - 1e-9)), 0, m.pixelWidth);
    const int y1 = std::clamp(static_cast<int>(std::ceil(bounds.yMax * ys - 1e-9)), 0, m.pixelHeight);
    Pixmap pm;
    Target t = make_target(pm, x1 - x0, y1 - y0);
    if (!t.ok())
        return {};
    paint_stage(t, x0, y0);
    t.finish();
    return pm;
}

Pixmap render_object(const DisplayObject& object) {
    if (object.removed())
        return {};
    const DisplayMetrics& m = Display::metrics();
    const double xs = m.xScale(), ys = m.yScale();
    const Bounds cb = object.contentBounds();
    const double fx0 = std::floor(cb.xMin * xs + 1e-9), fy0 = std::floor(cb.yMin * ys + 1e-9);
    const double fx1 = std::ceil(cb.xMax * xs - 1e-9), fy1 = std::ceil(cb.yMax * ys - 1e-9);
    if (!std::isfinite(fx0) || !std::isfinite(fy0) || !std::isfinite(fx1) || !std::isfinite(fy1) ||
        fx1 - fx0 > max_capture_side || fy1 - fy0 > max_capture_side)
        return {};
    Pixmap pm;
    Target t = make_target(pm, static_cast<int>(fx1 - fx0), static_cast<int>(fy1 - fy0));
    if (!t.ok())
        return {};
    cairo_set_operator(t.cr.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(t.cr.get());
    cairo_set_operator(t.cr.get(), CAIRO_OPERATOR_OVER);
    // The object is drawn as it sits on the screen, through its parents'
    // transforms but without their opacity, on a transparent background.
    cairo_matrix_t base;
    cairo_matrix_init(&base, xs, 0, 0, ys, -fx0, -fy0);
    if (const Group* parent = object.parent()) {
        const cairo_matrix_t pm = to_cairo(parent->content_transform());
        cairo_matrix_t combined;
        cairo_matrix_multiply(&combined, &pm, &base);
        base = combined;
    }
    if (finite_matrix(base)) {
        cairo_set_matrix(t.cr.get(), &base);
        Painter(t.cr.get(), t.width, t.height).draw(object, 1.0);
    }
    t.finish();
    return pm;
}

bool write_image(const Pixmap& pixmap, const std::string& path, ImageFormat format, double quality) {
    // Encoded straight from the pixmap's pixels, without a copy.
    if (pixmap.width <= 0 || pixmap.height <= 0 ||
        pixmap.pixels.size() != std::size_t(pixmap.width) * std::size_t(pixmap.height))
        return false;
    return format == ImageFormat::jpeg
               ? write_jpeg_file(pixmap.pixels.data(), pixmap.width, pixmap.height, pixmap.width, path,
                                 quality)
               : write_png_file(pixmap.pixels.data(), pixmap.width, pixmap.height, pixmap.width, path);
}

bool save_object(const DisplayObject& object, const std::string& path, double quality) {
    const ImageFormat format =
        ends_with_ci(path, ".jpg") || ends_with_ci(path, ".jpeg") ? ImageFormat::jpeg : ImageFormat::png;
    return write_image(render_object(object), path, format, quality);
}

Rgba color_at(double x, double y) {
    const DisplayMetrics& m = Display::metrics();
    const double px = std::floor(x * m.xScale()), py = std::floor(y * m.yScale());
    if (!(px >= 0 && py >= 0 && px < m.pixelWidth && py < m.pixelHeight))
        return {0, 0, 0, 0};
    // Only the one pixel is drawn.
    Pixmap pm;
    Target t = make_target(pm, 1, 1);
    if (!t.ok())
        return {0, 0, 0, 0};
    paint_stage(t, px, py);
    t.finish();
    const std::uint32_t p = pm.pixels[0];
    const double a = (p >> 24) & 0xff;
    auto unpremultiply = [a](std::uint32_t c) {
        return a > 0 ? std::min(255.0, std::round(c * 255.0 / a)) : 0.0;
    };
    return {unpremultiply((p >> 16) & 0xff), unpremultiply((p >> 8) & 0xff), unpremultiply(p & 0xff), a};
}

Pixmap read_image(const std::string& path) {
    SurfacePtr s = decode_image_file(path);
    return s ? to_pixmap(s.get()) : Pixmap{};
}

void clear_render_caches() {
    clear_image_caches();
    clear_text_cache();
}

} // namespace platform
