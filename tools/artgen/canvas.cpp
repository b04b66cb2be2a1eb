/*
 * Surfaces, file writers and the pen of the art generator (see canvas.h).
 */
#include "canvas.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace artgen {

// Moves each channel, alpha included, the share t of the way from a to b. t is not clamped, so a
// value outside 0 to 1 runs past the end colours.
Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Colour lighter(Colour c, double t) {
    return mix(c, {1, 1, 1, c.a}, t);
}
Colour darker(Colour c, double t) {
    return mix(c, {0, 0, 0, c.a}, t);
}

// The members are built in the order the struct declares them, so the surface exists before the
// context that draws on it; destruction runs the other way round.
Canvas::Canvas(int w, int h)
    : width(w), height(h), surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)),
      context(cairo_create(surface.get())) {}

bool write_png(const Canvas& canvas, const std::string& path) {
    cairo_surface_flush(canvas.surface.get());
    return cairo_surface_write_to_png(canvas.surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
} // namespace

bool write_jpeg(const Canvas& canvas, const std::string& path, int quality, Colour backdrop) {
    // Flatten onto the backdrop, then hand the rows to libjpeg as RGB.
    Canvas flat(canvas.width, canvas.height);
    // Alpha is fixed at 1 whatever the backdrop holds. On an opaque ground cairo's premultiplied
    // channels equal the plain colour, so the rows below need no division by alpha.
    cairo_set_source_rgba(flat.cr(), backdrop.r, backdrop.g, backdrop.b, 1);
    cairo_paint(flat.cr());
    cairo_set_source_surface(flat.cr(), canvas.surface.get(), 0, 0);
    cairo_paint(flat.cr());
    cairo_surface_flush(flat.surface.get());

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before jpeg_create_compress, which already reports
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = JDIMENSION(canvas.width);
    info.image_height = JDIMENSION(canvas.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so the input format is set before this call and the
    // quality after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const unsigned char* data = cairo_image_surface_get_data(flat.surface.get());
    const int stride = cairo_image_surface_get_stride(flat.surface.get());
    std::vector<unsigned char> row(std::size_t(canvas.width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        const auto* px =
            reinterpret_cast<const std::uint32_t*>(data + std::size_t(info.next_scanline) * stride);
        for (int x = 0; x < canvas.width; ++x) {
            // A pixel is one native 32-bit word with alpha on top: 0xff336699 gives the bytes
            // 0x33, 0x66, 0x99 on any byte order.
            row[std::size_t(x) * 3 + 0] = static_cast<unsigned char>((px[x] >> 16) & 0xff);
            row[std::size_t(x) * 3 + 1] = static_cast<unsigned char>((px[x] >> 8) & 0xff);
            row[std::size_t(x) * 3 + 2] = static_cast<unsigned char>(px[x] & 0xff);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

Colour Pen::toned(Colour c) const {
    switch (m_tone) {
    case Tone::Normal:
        return c;
    case Tone::Off: {
        // Greyed out: the lightness of the colour, pale and a little transparent.
        const double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
        // The grey stays between 0.55 for black and 0.85 for white, so even dark parts turn pale.
        const double v = 0.55 + 0.3 * l;
        return {v, v, v, c.a * 0.85};
    }
    case Tone::Light: {
        // Nearly white with the shading kept, so that a tint shows its own colour.
        const double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
        const double v = 0.78 + 0.22 * l;
        return {v, v, v, c.a};
    }
    }
    return c;
}

void Pen::set(Colour c) {
    cairo_set_source_rgba(m_cr, c.r, c.g, c.b, c.a);
}

void Pen::body(Colour c) {
    if (flat()) {
        set({1, 1, 1, 1});
        cairo_fill(m_cr);
        return;
    }
    const Colour t = toned(c);
    double x0, y0, x1, y1;
    // The extents are in design units, so the gradient spans the shape's own height wherever it
    // stands.
    cairo_path_extents(m_cr, &x0, &y0, &x1, &y1);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    const Colour top = lighter(t, 0.3), bottom = darker(t, 0.18);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(m_cr, g);
    cairo_fill_preserve(m_cr);
    cairo_pattern_destroy(g);
    set(darker(t, 0.45));
    // The outline is 2.2 units wide but at least one pixel: at 0.25 pixels per unit, 1 / 0.25 = 4
    // units are used instead.
    cairo_set_line_width(m_cr, std::max(1.0 / m_unit, 2.2));
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(m_cr);
}

void Pen::plain(Colour c) {
    set(flat() ? Colour{1, 1, 1, 1} : toned(c));
    cairo_fill(m_cr);
}

void Pen::detail(Colour c) {
    if (flat()) {
        cairo_save(m_cr);
        // CLEAR erases whatever lies under the path, so the colour is ignored here; the save and
        // restore bring the normal operator back.
        cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(m_cr);
        cairo_restore(m_cr);
        return;
    }
    set(toned(c));
    cairo_fill(m_cr);
}

void Pen::detail_line(Colour c, double width) {
    cairo_set_line_width(m_cr, width);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    if (flat()) {
        cairo_save(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
        cairo_stroke(m_cr);
        cairo_restore(m_cr);
        return;
    }
    set(toned(c));
    cairo_stroke(m_cr);
}

void Pen::line(Colour c, double width) {
    cairo_set_line_width(m_cr, width);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    set(flat() ? Colour{1, 1, 1, 1} : toned(c));
    cairo_stroke(m_cr);
}

void Pen::gap(double width) {
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    // Half of a stroke falls inside the path, so twice the width leaves the wanted gap outside.
    // The fill afterwards erases the inside too.
    cairo_set_line_width(m_cr, width * 2);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(m_cr);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void Pen::shine() {
    if (flat()) {
        cairo_new_path(m_cr);
        return;
    }
    // A white glow in the upper third, clipped to the shape.
    double x0, y0, x1, y1;
    cairo_path_extents(m_cr, &x0, &y0, &x1, &y1);
    cairo_save(m_cr);
    cairo_clip(m_cr);
    // The glow fades to nothing at 55% of the height, and the rectangle below ends at the same
    // place.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y0 + (y1 - y0) * 0.55);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, m_tone == Tone::Light ? 0.25 : 0.45);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(m_cr, g);
    cairo_rectangle(m_cr, x0, y0, x1 - x0, (y1 - y0) * 0.55);
    cairo_fill(m_cr);
    cairo_pattern_destroy(g);
    cairo_restore(m_cr);
}

} // namespace artgen
