/*
 * The larger pictures: calendar backgrounds and their cells, bars and
 * banners per background folder, the moon phases, wheels and scales, the
 * splash and start pictures, logos and the theme previews. Each background
 * folder has a mood of its own (rose, night, wood, pastel, paper, black,
 * slate); pictures drawn at their natural size are sized in content units so
 * that they cover the tallest screen, pictures stretched over the screen
 * carry the pixels of the largest device.
 */
#include "art.h"
#include "shapes.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace artgen {
namespace {

namespace sh = shape;

// Replaces the current source with a solid colour, including a gradient left there by an earlier
// step. The path under construction is not touched, so callers can build a shape, call this and
// then fill or stroke.
void set(cairo_t* cr, Colour c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// A small deterministic random source, so that every run draws the same picture.
struct Random {
    // Never zero: the shifts and exclusive-ors in next() turn zero into zero, and the sequence
    // would stick there.
    std::uint32_t state;
    explicit Random(std::uint32_t seed) : state(seed ? seed : 1) {}
    // One xorshift step; the low 24 bits divided by 2^24 give a value from 0 up to but not
    // including 1. From seed 1 the state goes 1, 8193, 8193, 270369, so the first result is about
    // 0.016. Each call moves the sequence on, so adding or removing a call changes everything
    // drawn after it from the same source.
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state & 0xffffff) / double(0x1000000);
    }
};

// Fills the rectangle from the origin to (w, h). The stop positions are fractions of h, 0 at the
// top and 1 at the bottom. Call it with no path pending, because the fill would take in that path
// as well.
void vertical_gradient(cairo_t* cr, double w, double h,
                       std::initializer_list<std::pair<double, Colour>> stops) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    for (auto& [at, c] : stops)
        cairo_pattern_add_color_stop_rgba(g, at, c.r, c.g, c.b, c.a);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the pattern from cairo_set_source, so this gives up
    // only the one created here.
    cairo_pattern_destroy(g);
}

// A round light that is strongest at its centre. The outer stop keeps the same colour with alpha
// 0, so the light thins out without shifting in hue, and the circle has the gradient's radius, so
// no edge shows.
void glow(cairo_t* cr, double cx, double cy, double r, Colour c) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    sh::circle(cr, cx, cy, r);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Text in the bold sans face, centred on (cx, cy), size in pixels.
void label(cairo_t* cr, const std::string& text, double cx, double cy, double size, Colour c,
           bool bold = true) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(bold ? "Sans Bold" : "Sans");
    // Pango counts in units of 1/PANGO_SCALE, and an absolute size is not converted from points by
    // the font resolution. The text therefore takes the same share of the picture whatever the
    // resolution setting of the build machine.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    // Pango draws a layout from its top left corner, so half of the measured box is taken off. A
    // text measured as 100 by 40 pixels and centred on (200, 50) starts at (150, 30). Text is not
    // shrunk to fit; the caller has to choose a size that does.
    cairo_move_to(cr, cx - w / 2.0, cy - h / 2.0);
    set(cr, c);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

// The app's emblem: a drop inside a flower of four petals.
void emblem(cairo_t* cr, double cx, double cy, double r, Colour petals, Colour centre) {
    // Cairo's save and restore cover the transformation but not the path, so the four turned
    // petals, at 45, 135, 225 and 315 degrees, collect in one path. The single fill below then
    // paints a translucent colour evenly; filling petal by petal would darken the places where
    // they overlap.
    for (int i = 0; i < 4; ++i) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, i * M_PI / 2 + M_PI / 4);
        sh::ellipse(cr, 0, -r * 0.5, r * 0.3, r * 0.5);
        cairo_restore(cr);
    }
    set(cr, petals);
    cairo_fill(cr);
    // Added after the petals were filled, since that fill emptied the path; the drop therefore
    // lies on top in its own colour.
    sh::drop(cr, cx - r * 0.26, cy - r * 0.4, r * 0.52, r * 0.72);
    set(cr, centre);
    cairo_fill(cr);
}

// ---- The moods of the background folders --------------------------------

struct Mood {
    // mood_of() fills this struct by position, so the order of the fields is part of its contract:
    // swapping two colours here would compile and silently repaint every folder.
    Colour top, bottom;  // background gradient
    Colour accent;       // soft shapes and highlights
    Colour cell, cell_w; // dark and light day cells
    Colour bar;          // title and info bars
    // background() tests texture_wood before stars, and with neither it draws soft lights. The
    // light flag does not affect the background; it switches overlays such as arrows, frames and
    // cell outlines from white to dark tones so that they show on a pale picture.
    bool texture_wood = false, stars = false, light = false;
};

// Compares the whole folder path, not a part of it, and any folder not listed gets the rose mood
// at the end. A new background folder thus needs its own branch, or it will quietly look like the
// default.
Mood mood_of(const std::string& folder) {
    if (folder == "graphics/theme1")
        return {rgb(18, 24, 60),
                rgb(60, 30, 90),
                rgb(255, 255, 220, 0.8),
                rgb(20, 20, 40, 0.85),
                rgb(255, 255, 255, 0.9),
                rgb(10, 12, 35, 0.9),
                false,
                true};
    // The single flag after the colours is texture_wood; the two left out keep their default of
    // false.
    if (folder == "graphics/theme2")
        return {rgb(170, 110, 62),
                rgb(120, 72, 38),
                rgb(255, 220, 170, 0.4),
                rgb(80, 45, 20, 0.85),
                rgb(255, 244, 225, 0.9),
                rgb(90, 52, 24, 0.92),
                true};
    // The two false values hold the places of texture_wood and stars, so that the last one reaches
    // light.
    if (folder == "graphics/theme3")
        return {rgb(222, 244, 236),
                rgb(250, 236, 214),
                rgb(255, 255, 255, 0.6),
                rgb(255, 255, 255, 0.85),
                rgb(255, 255, 255, 0.95),
                rgb(120, 170, 160, 0.9),
                false,
                false,
                true};
    // The accent is very faint because the soft lights overlap: background() scales its alpha of
    // 0.08 to between 0.024 and 0.08 for each light.
    if (folder == "graphics/theme4")
        return {rgb(255, 255, 255),
                rgb(238, 238, 242),
                rgb(230, 60, 80, 0.08),
                rgb(235, 235, 240, 0.9),
                rgb(255, 255, 255, 0.95),
                rgb(245, 245, 248, 0.95),
                false,
                false,
                true};
    // No flags are given, so this near-black mood gets soft lights and white overlays.
    if (folder == "graphics/theme5")
        return {rgb(26, 26, 30),         rgb(4, 4, 6),      rgb(120, 120, 140, 0.25), rgb(0, 0, 0, 0.85),
                rgb(255, 255, 255, 0.9), rgb(0, 0, 0, 0.88)};
    if (folder == "graphics/theme999")
        return {rgb(122, 141, 155),    rgb(70, 84, 100),        rgb(255, 255, 255, 0.2),
                rgb(30, 36, 46, 0.85), rgb(255, 255, 255, 0.9), rgb(30, 36, 46, 0.9)};
    // graphics/theme0: the default rose.
    return {rgb(196, 52, 92),     rgb(92, 18, 58),         rgb(255, 190, 210, 0.35),
            rgb(40, 8, 24, 0.85), rgb(255, 255, 255, 0.9), rgb(60, 10, 34, 0.92)};
}

// Lays the mood's gradient, then one of three decorations over it. Positions are fractions of w
// and h, so one seed gives the same arrangement at different sizes, and this is what lets a small
// theme preview resemble the full picture.
void background(cairo_t* cr, double w, double h, const Mood& m, std::uint32_t seed) {
    vertical_gradient(cr, w, h, {{0, m.top}, {1, m.bottom}});
    Random rnd(seed);
    if (m.texture_wood) {
        // Planks with grain lines.
        const double plank = w / 4;
        for (int i = 0; i < 4; ++i) {
            // Between 0.9 and 1.1 times the top colour, laid on at half strength, so that
            // neighbouring planks differ slightly while the gradient still shows through.
            const double shade = 0.9 + 0.2 * rnd.next();
            cairo_rectangle(cr, i * plank, 0, plank, h);
            set(cr, {m.top.r * shade, m.top.g * shade, m.top.b * shade, 0.5});
            cairo_fill(cr);
            // Fourteen grain lines per plank, each starting at a random place across its width.
            for (int g = 0; g < 14; ++g) {
                const double x = i * plank + plank * rnd.next();
                cairo_move_to(cr, x, 0);
                // The angle runs from 0 to 9 radians down the picture, a little under one and a
                // half waves, and g shifts each line's phase so that they do not run parallel. The
                // sway is at most a twentieth of a plank to either side.
                for (double y = 0; y <= h; y += h / 20)
                    cairo_line_to(cr, x + std::sin(y / h * 9 + g) * plank * 0.05, y);
                set(cr, rgb(90, 50, 20, 0.12 + 0.1 * rnd.next()));
                cairo_set_line_width(cr, 1 + 2 * rnd.next());
                cairo_stroke(cr);
            }
            // The dark seam on the plank's left edge is drawn after the grain, so it covers lines
            // that sway across it. For the first plank half of the 3 pixel line falls outside the
            // picture.
            cairo_move_to(cr, i * plank, 0);
            cairo_line_to(cr, i * plank, h);
            set(cr, rgb(60, 30, 10, 0.6));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        // Leaving here keeps the round lights at the end of the function off the wood.
        return;
    }
    if (m.stars) {
        // The factor 0.8 keeps the stars out of the bottom fifth. Radii run from 0.6 to 2.4 pixels
        // and do not grow with the picture. The random alpha, 0.3 to 0.9, replaces the accent's
        // own.
        for (int i = 0; i < 140; ++i) {
            const double x = w * rnd.next(), y = h * rnd.next() * 0.8, r = 0.6 + 1.8 * rnd.next();
            sh::circle(cr, x, y, r);
            set(cr, {m.accent.r, m.accent.g, m.accent.b, 0.3 + 0.6 * rnd.next()});
            cairo_fill(cr);
        }
        // A large pale shine near the upper right corner, drawn over the stars.
        glow(cr, w * 0.78, h * 0.1, w * 0.3, rgb(200, 200, 255, 0.25));
        return;
    }
    // Soft round lights drifting up the picture.
    for (int i = 0; i < 18; ++i) {
        // The radius is 8 to 33 per cent of the width, so 80 to 330 pixels on a picture 1000 wide.
        // Lights near the border are cut off by it.
        const double x = w * rnd.next(), y = h * rnd.next(), r = w * (0.08 + 0.25 * rnd.next());
        // Scales the accent's alpha instead of replacing it, so the mood sets the upper limit: the
        // rose accent of 0.35 gives lights between about 0.1 and 0.35.
        glow(cr, x, y, r, {m.accent.r, m.accent.g, m.accent.b, m.accent.a * (0.3 + 0.7 * rnd.next())});
    }
}

void cell(cairo_t* cr, double w, double h, Colour c, bool light) {
    // The inset of 2 leaves room for the outline, which is 2 wide and centred on this edge, so it
    // reaches 1 pixel outwards and is not clipped by the picture.
    sh::rounded(cr, 2, 2, w - 4, h - 4, 10);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    // The given colour is one end of the shading: a light cell starts with it and darkens
    // downwards, a dark cell starts lighter and ends with it. Both look lit from above, and a
    // light cell is not pushed beyond white.
    const Colour top = light ? c : lighter(c, 0.12), bottom = light ? darker(c, 0.08) : c;
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, g);
    // Keeps the path, because the same rounded shape is outlined below.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    set(cr, light ? rgb(0, 0, 0, 0.15) : rgb(255, 255, 255, 0.25));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// Shades from a lighter tone down to c itself. The default highlight of 2 pixels marks the upper
// edge; bgtop turns it off.
void bar(cairo_t* cr, double w, double h, Colour c, bool line_on_top = true) {
    vertical_gradient(cr, w, h, {{0, lighter(c, 0.12)}, {1, c}});
    if (line_on_top) {
        cairo_rectangle(cr, 0, 0, w, 2);
        set(cr, rgb(255, 255, 255, 0.35));
        cairo_fill(cr);
    }
}

void month_arrow(cairo_t* cr, double w, double h, bool right, const Mood& m) {
    // Taken from the shorter side, so the button stays round and inside the picture when w and h
    // differ.
    const double r = std::fmin(w, h) * 0.42;
    sh::circle(cr, w / 2, h / 2, r);
    set(cr, m.light ? rgb(0, 0, 0, 0.12) : rgb(255, 255, 255, 0.22));
    cairo_fill_preserve(cr);
    set(cr, m.light ? rgb(0, 0, 0, 0.3) : rgb(255, 255, 255, 0.6));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_save(cr);
    // Moving by w and then flipping maps x to w - x, so the one left chevron serves both
    // directions and the two buttons are exact mirror images. With w = h = 100, r is 42 and the
    // chevron's edge at x = 33.2 lands at 66.8.
    if (right) {
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    }
    sh::chevron_left(cr, w / 2 - r * 0.4, h / 2 - r * 0.5, r * 0.7, r, r * 0.3);
    set(cr, m.light ? rgb(60, 60, 60) : rgb(255, 255, 255));
    cairo_fill(cr);
    cairo_restore(cr);
}

// ---- Moon phases ---------------------------------------------------------

int phase_index(const std::string& name) {
    // The order is that of the lunar cycle and must stay so: lit_part() takes the index as a
    // number of eighth turns, with 0 new, 4 full and smaller values waxing.
    static const char* names[] = {"newmoon",  "waxingcres", "firstmoon",   "waxinggib",
                                  "fullmoon", "waninggib",  "lastquarter", "waningcres"};
    for (int i = 0; i < 8; ++i)
        if (name == names[i])
            return i;
    // Tells draw_scenery() that the name is no moon phase, so that it goes on to the table.
    return -1;
}

// The lit part of the disc for phase i (0 new .. 4 full .. 7), as a path.
void lit_part(cairo_t* cr, double cx, double cy, double r, int i) {
    // Leaves the path empty. In moon() the flat fill then paints nothing, and the classic clip
    // shuts out everything until it is restored, so the new moon needs no case of its own there.
    if (i == 0)
        return;
    if (i == 4) {
        sh::circle(cr, cx, cy, r);
        return;
    }
    // Waxing phases light the right side, waning the left; the terminator is
    // a half ellipse whose width follows the phase.
    const bool waxing = i < 4;
    // The terminator bulges into the lit half for a crescent and away from
    // it for a gibbous moon: -cos runs from -1 (new) through 0 to 1 (full).
    const double k = -std::cos(M_PI * (waxing ? i : 8 - i) / 4);
    // The values of k are -0.71, 0 and 0.71 for phases 1, 2 and 3; phases 5, 6 and 7 become 3, 2
    // and 1 through 8 - i and are then mirrored. The second arc crosses the middle at x = -k * r,
    // so phase 1 is lit from 0.71 r to the rim and phase 3 from -0.71 r to the rim.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    if (!waxing)
        cairo_scale(cr, -1, 1);
    // Without this the arc would be joined by a line to whatever point the path had before.
    cairo_new_sub_path(cr);
    // The outer edge, from the top through the right side to the bottom, since y grows downwards.
    cairo_arc(cr, 0, 0, r, -M_PI / 2, M_PI / 2);
    cairo_save(cr);
    // At the quarters the cosine is practically zero. A scale of zero cannot be inverted and would
    // put the whole context in an error state, after which nothing more is drawn; one millionth
    // still looks like a straight line.
    cairo_scale(cr, std::fabs(k) < 1e-6 ? 1e-6 : k, 1);
    cairo_arc(cr, 0, 0, r, M_PI / 2, 1.5 * M_PI);
    cairo_restore(cr);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void moon(cairo_t* cr, double w, double h, int i, bool flat_look) {
    // A radius of 0.45 leaves a margin for the outlines, which reach at most 0.025 r beyond the
    // disc.
    const double cx = w / 2, cy = h / 2, r = std::fmin(w, h) * 0.45;
    if (flat_look) {
        sh::circle(cr, cx, cy, r);
        set(cr, flat::grey);
        cairo_fill(cr);
        // Painted over the full grey disc, so whatever is not lit remains visible as the dark
        // side.
        lit_part(cr, cx, cy, r, i);
        set(cr, flat::yellow);
        cairo_fill(cr);
        sh::circle(cr, cx, cy, r);
        set(cr, flat::dark_yellow);
        cairo_set_line_width(cr, r * 0.05);
        cairo_stroke(cr);
        return;
    }
    // Classic: a shaded grey disc with craters, the dark side deep blue.
    sh::circle(cr, cx, cy, r);
    set(cr, rgb(40, 50, 80, 0.85));
    cairo_fill(cr);
    // A clip can only be made smaller, never widened again, so it is set inside a save that is
    // restored before the rim is drawn.
    cairo_save(cr);
    lit_part(cr, cx, cy, r, i);
    cairo_clip(cr);
    // The inner circle sits up and to the left of the centre, which puts the brightest spot there
    // and makes the disc look round.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.94, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.78, 0.78, 0.72, 1);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // Offsets from the centre and radius, as fractions of r: with r = 100 the second crater lies
    // 25 right and 20 down, with radius 20. The clip is still in force, so craters or parts of
    // them on the dark side do not show.
    const double craters[][3] = {
        {-0.3, -0.25, 0.16}, {0.25, 0.2, 0.2}, {0.05, -0.5, 0.1}, {-0.4, 0.35, 0.12}, {0.5, -0.2, 0.09}};
    for (auto& c : craters) {
        sh::circle(cr, cx + c[0] * r, cy + c[1] * r, c[2] * r);
        set(cr, rgb(150, 150, 140, 0.45));
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // The rim goes round the whole disc, lit or not, and so has to come after the clip is lifted.
    sh::circle(cr, cx, cy, r);
    set(cr, rgb(20, 25, 40, 0.7));
    cairo_set_line_width(cr, r * 0.03);
    cairo_stroke(cr);
}

// ---- Wheels and scales ---------------------------------------------------

void hsv(double hue, double s, double v, double& r, double& g, double& b) {
    // Takes hue in degrees from 0 to 360, s and v from 0 to 1. Here c is the spread between the
    // strongest and weakest channel, x the middle channel above the weakest, and m what is added
    // to all three. Hue 90 at full s and v gives c = 1, x = 0.5 and m = 0, hence (0.5, 1, 0).
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(hue / 60, 2) - 1)), m = v - c;
    double rr = 0, gg = 0, bb = 0;
    // Each sixth of the circle has its own strongest and middle channel; the third stays at 0
    // until m is added. Hue 360 falls into the last branch with x = 0 and gives the same red as
    // hue 0.
    if (hue < 60)
        rr = c, gg = x;
    else if (hue < 120)
        rr = x, gg = c;
    else if (hue < 180)
        gg = c, bb = x;
    else if (hue < 240)
        gg = x, bb = c;
    else if (hue < 300)
        rr = x, bb = c;
    else
        rr = c, bb = x;
    r = rr + m, g = gg + m, b = bb + m;
}

void wheel(cairo_t* cr, double w, double h, bool colour) {
    const double cx = w / 2, cy = h / 2, r = std::fmin(w, h) * 0.48;
    const int steps = 180;
    for (int i = 0; i < steps; ++i) {
        // Wedges start 2 degrees apart but are 3 degrees wide. The next wedge covers the surplus,
        // which hides the hairlines that smoothed edges would leave between wedges that just
        // touch.
        const double a0 = 2 * M_PI * i / steps, a1 = 2 * M_PI * (i + 1.5) / steps;
        double rr, gg, bb;
        if (colour)
            hsv(360.0 * i / steps, 1, 1, rr, gg, bb);
        else
            rr = gg = bb = 0.5 + 0.5 * std::cos(a0);
        // Starting at the centre makes cairo_arc add the first straight side, and closing the path
        // adds the other. In the grey wheel the shade is white at angle 0, on the right, mid grey
        // a quarter turn on and black on the left.
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, r, a0, a1);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, rr, gg, bb);
        cairo_fill(cr);
    }
    // Fade to white (colour) or mid grey (alpha) towards the centre.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    const double c = colour ? 1 : 0.5;
    // Opaque in the middle and clear at the rim, so the pure wedge colours remain at the edge and
    // the meeting point of all the wedges is hidden.
    cairo_pattern_add_color_stop_rgba(g, 0, c, c, c, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, c, c, c, 0);
    cairo_set_source(cr, g);
    sh::circle(cr, cx, cy, r);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// ---- The table -----------------------------------------------------------

using Draw = std::function<void(cairo_t*, double w, double h, const Job&)>;

// The FNV-1a hash, relying on 32-bit unsigned wrap-around. Unlike std::hash its result is fixed by
// the algorithm, so a folder keeps its pattern across runs and standard libraries.
std::uint32_t seed_of(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// Maps a picture's file name without folder and extension to its drawing; built on the first call
// and shared afterwards. Since the folder is not part of the key, drawings that differ between
// folders look it up in the job. A second assignment to a key would replace the first without
// notice, and the generator tries draw_icon() first, so a name drawn there never gets here.
const std::map<std::string, Draw>& table() {
    static const std::map<std::string, Draw> t = [] {
        std::map<std::string, Draw> m;
        m["bg_pelun"] = [](cairo_t* cr, double w, double h, const Job& j) {
            background(cr, w, h, mood_of(j.folder), seed_of(j.folder));
        };
        m["bg_days"] = [](cairo_t* cr, double w, double h, const Job& j) {
            cell(cr, w, h, mood_of(j.folder).cell, mood_of(j.folder).light);
        };
        // Passes true for every mood, even the dark ones, because cell_w is a near-white colour in
        // all of them and needs the light shading and the dark outline.
        m["bg_days_w"] = [](cairo_t* cr, double w, double h, const Job& j) {
            cell(cr, w, h, mood_of(j.folder).cell_w, true);
        };
        m["bg_wkdaytop"] = [](cairo_t* cr, double w, double h, const Job& j) {
            const Mood md = mood_of(j.folder);
            sh::rounded(cr, 2, 4, w - 4, h - 8, 8);
            set(cr, md.light ? rgb(0, 0, 0, 0.08) : rgb(0, 0, 0, 0.3));
            cairo_fill(cr);
        };
        m["bgtop"] = [](cairo_t* cr, double w, double h, const Job& j) {
            bar(cr, w, h, mood_of(j.folder).bar, false);
        };
        m["bg_infobar"] = [](cairo_t* cr, double w, double h, const Job& j) {
            const Mood md = mood_of(j.folder);
            // Keeps the mood's bar colour but sets its alpha to 0.82, making this bar more
            // transparent than the title bar in every mood.
            bar(cr, w, h, {md.bar.r, md.bar.g, md.bar.b, 0.82});
        };
        m["pelun-ad"] = [](cairo_t* cr, double w, double h, const Job& j) {
            const Mood md = mood_of(j.folder);
            vertical_gradient(cr, w, h, {{0, {md.bar.r, md.bar.g, md.bar.b, 0.6}}, {1, md.bar}});
            // A dashed frame: the place of the banner.
            sh::rounded(cr, 8, 8, w - 16, h - 16, 10);
            const double dash[] = {14, 10};
            cairo_set_dash(cr, dash, 2, 0);
            set(cr, md.light ? rgb(0, 0, 0, 0.25) : rgb(255, 255, 255, 0.35));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            // The dash pattern belongs to the context and outlasts the stroke, so it is switched
            // off for whatever is drawn later.
            cairo_set_dash(cr, nullptr, 0, 0);
            emblem(cr, w / 2, h / 2, h * 0.32, md.light ? rgb(0, 0, 0, 0.2) : rgb(255, 255, 255, 0.35),
                   md.light ? rgb(0, 0, 0, 0.3) : rgb(255, 255, 255, 0.5));
        };
        m["button_l_normal"] = [](cairo_t* cr, double w, double h, const Job& j) {
            month_arrow(cr, w, h, false, mood_of(j.folder));
        };
        m["button_r_normal"] = [](cairo_t* cr, double w, double h, const Job& j) {
            month_arrow(cr, w, h, true, mood_of(j.folder));
        };
        m["bg_background_sunrise"] = [](cairo_t* cr, double w, double h, const Job&) {
            vertical_gradient(cr, w, h,
                              {{0, rgb(40, 60, 120)},
                               {0.45, rgb(230, 120, 110)},
                               {0.62, rgb(250, 190, 110)},
                               {1, rgb(120, 70, 90)}});
            // The glow and the sun are centred at 0.62 of the height, where the sky has its
            // brightest stop, so the light seems to come from the sun.
            glow(cr, w * 0.5, h * 0.62, w * 0.6, rgb(255, 230, 160, 0.8));
            sh::circle(cr, w * 0.5, h * 0.62, w * 0.12);
            set(cr, rgb(255, 245, 210));
            cairo_fill(cr);
            // Hills in front of the sun.
            cairo_move_to(cr, 0, h * 0.66);
            // The ridge runs from 0.66 of the height on the left to 0.63 on the right. Drawn after
            // the sun, it hides the lower part of the disc.
            cairo_curve_to(cr, w * 0.3, h * 0.6, w * 0.6, h * 0.7, w, h * 0.63);
            cairo_line_to(cr, w, h);
            cairo_line_to(cr, 0, h);
            cairo_close_path(cr);
            set(cr, rgb(70, 40, 70));
            cairo_fill(cr);
        };
        m["bg_infobar_legend"] = [](cairo_t* cr, double w, double h, const Job&) {
            // This bar and the alert one use fixed colours, so they look the same whichever folder
            // they are made for.
            bar(cr, w, h, rgb(30, 20, 30));
        };
        m["bg_infobar_legend_alert"] = [](cairo_t* cr, double w, double h, const Job&) {
            bar(cr, w, h, rgb(150, 40, 40, 0.94));
        };
        m["navBar"] = [](cairo_t* cr, double w, double h, const Job&) {
            vertical_gradient(cr, w, h, {{0, rgb(70, 70, 78)}, {1, rgb(25, 25, 30)}});
            cairo_rectangle(cr, 0, h - 1, w, 1);
            set(cr, rgb(0, 0, 0));
            cairo_fill(cr);
        };
        m["navBar_white"] = [](cairo_t* cr, double w, double h, const Job&) {
            vertical_gradient(cr, w, h, {{0, rgb(255, 255, 255)}, {1, rgb(225, 225, 230)}});
            cairo_rectangle(cr, 0, h - 1, w, 1);
            set(cr, rgb(180, 180, 185));
            cairo_fill(cr);
        };
        m["listItemBg"] = [](cairo_t* cr, double w, double h, const Job& j) {
            // The look comes from the folder path. The flat row is opaque, whereas the classic one
            // below is only a faint white veil that lets the background through; both end in a
            // line of 2 pixels that separates stacked rows.
            if (j.look == Look::Flat) {
                cairo_rectangle(cr, 0, 0, w, h);
                set(cr, flat::white);
                cairo_fill(cr);
                cairo_rectangle(cr, 0, h - 2, w, 2);
                set(cr, flat::grey);
                cairo_fill(cr);
                return;
            }
            vertical_gradient(cr, w, h, {{0, rgb(255, 255, 255, 0.1)}, {1, rgb(255, 255, 255, 0.02)}});
            cairo_rectangle(cr, 0, h - 2, w, 2);
            set(cr, rgb(128, 128, 128, 0.5));
            cairo_fill(cr);
        };
        m["listItemBg_over"] = [](cairo_t* cr, double w, double h, const Job& j) {
            if (j.look == Look::Flat) {
                cairo_rectangle(cr, 0, 0, w, h);
                set(cr, flat::light_grey);
                cairo_fill(cr);
                cairo_rectangle(cr, 0, h - 2, w, 2);
                set(cr, flat::dark_grey);
                cairo_fill(cr);
                return;
            }
            // At alpha 0.7 this rose tint is far stronger than the veil of the normal classic row,
            // but what lies behind still shows.
            vertical_gradient(cr, w, h, {{0, rgb(220, 60, 100, 0.7)}, {1, rgb(160, 30, 70, 0.7)}});
            cairo_rectangle(cr, 0, h - 2, w, 2);
            set(cr, rgb(128, 128, 128, 0.5));
            cairo_fill(cr);
        };
        m["btn_period"] = [](cairo_t* cr, double w, double h, const Job&) {
            sh::rounded(cr, 3, 3, w - 6, h - 6, 14);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
            cairo_pattern_add_color_stop_rgba(g, 0, 0.95, 0.3, 0.36, 1);
            cairo_pattern_add_color_stop_rgba(g, 1, 0.7, 0.06, 0.16, 1);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        };
        m["btn_ovulation"] = [](cairo_t* cr, double w, double h, const Job&) {
            sh::rounded(cr, 3, 3, w - 6, h - 6, 14);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
            cairo_pattern_add_color_stop_rgba(g, 0, 0.35, 0.85, 0.85, 1);
            cairo_pattern_add_color_stop_rgba(g, 1, 0.05, 0.55, 0.6, 1);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        };
        m["img_period"] = [](cairo_t* cr, double w, double h, const Job&) {
            // Light, so that the bleeding colour tints it.
            sh::rounded(cr, 0, 0, w, h, w * 0.2);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
            cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
            cairo_pattern_add_color_stop_rgba(g, 1, 0.8, 0.8, 0.8, 1);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        };
        m["img_pre_period"] = [](cairo_t* cr, double w, double h, const Job&) {
            // The inset of 8 holds the outer half of the 12 pixel outline, 6 pixels, with 2 to
            // spare.
            sh::rounded(cr, 8, 8, w - 16, h - 16, 30);
            set(cr, rgb(230, 60, 80, 0.35));
            cairo_fill_preserve(cr);
            const double dash[] = {28, 16};
            cairo_set_dash(cr, dash, 2, 0);
            set(cr, rgb(230, 40, 70));
            cairo_set_line_width(cr, 12);
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
        };
        m["today"] = [](cairo_t* cr, double w, double h, const Job&) {
            sh::rounded(cr, 2, 2, w - 4, h - 4, 6);
            set(cr, rgb(255, 220, 60, 0.35));
            cairo_fill_preserve(cr);
            set(cr, rgb(255, 210, 40));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        };
        m["scrollrainbow"] = [](cairo_t* cr, double w, double h, const Job&) {
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
            // Seven stops at hues 0, 50, 100 and so on to 300. Stopping at 300 keeps the two ends
            // apart, red at the top and magenta at the bottom; going on to 360 would make both
            // red.
            for (int i = 0; i <= 6; ++i) {
                double r, gg, b;
                hsv(300.0 * i / 6, 0.55, 1, r, gg, b);
                cairo_pattern_add_color_stop_rgba(g, i / 6.0, r, gg, b, 0.55);
            }
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        };
        m["colorwheel"] = [](cairo_t* cr, double w, double h, const Job&) { wheel(cr, w, h, true); };
        m["bw_wheel"] = [](cairo_t* cr, double w, double h, const Job&) { wheel(cr, w, h, false); };
        m["listmask"] = [](cairo_t* cr, double w, double h, const Job&) {
            // White shows everything: the window of a scrolling list.
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
        };
        m["pickerMask"] = [](cairo_t* cr, double w, double h, const Job&) {
            // White shows, black hides: the wheel fades out towards its edges.
            vertical_gradient(cr, w, h,
                              {{0, rgb(0, 0, 0)},
                               {0.06, rgb(0, 0, 0)},
                               {0.4, rgb(255, 255, 255)},
                               {0.6, rgb(255, 255, 255)},
                               {0.94, rgb(0, 0, 0)},
                               {1, rgb(0, 0, 0)}});
        };
        m["bg_pelun_logo"] = [](cairo_t* cr, double w, double h, const Job&) {
            // The emblem takes a square of side h on the left, and the text is centred in what
            // remains. At 300 by 100 their centres are at x = 50 and x = 200. This needs a picture
            // clearly wider than high, as the text size depends on h alone.
            emblem(cr, h * 0.5, h * 0.5, h * 0.42, rgb(255, 255, 255, 0.85), rgb(230, 50, 90));
            label(cr, "pelun", h + (w - h) / 2, h * 0.5, h * 0.52, rgb(255, 255, 255, 0.92));
        };
        m["derir_logo_small"] = [](cairo_t* cr, double w, double h, const Job&) {
            sh::circle(cr, h / 2, h / 2, h * 0.42);
            set(cr, classic::teal);
            cairo_fill(cr);
            sh::bell(cr, h * 0.3, h * 0.27, h * 0.4, h * 0.44);
            set(cr, classic::white);
            cairo_fill(cr);
            label(cr, "reminders", h + (w - h) / 2, h / 2, h * 0.36, rgb(40, 40, 45));
        };
        // The same layout as derir_logo_small with teal and white exchanged and white text, for
        // use on dark ground; a change to the shapes belongs in both.
        m["derir_logo_small_white"] = [](cairo_t* cr, double w, double h, const Job&) {
            sh::circle(cr, h / 2, h / 2, h * 0.42);
            set(cr, classic::white);
            cairo_fill(cr);
            sh::bell(cr, h * 0.3, h * 0.27, h * 0.4, h * 0.44);
            set(cr, classic::teal);
            cairo_fill(cr);
            label(cr, "reminders", h + (w - h) / 2, h / 2, h * 0.36, rgb(255, 255, 255));
        };
        m["value_introduction_visual"] = [](cairo_t* cr, double w, double h, const Job&) {
            // A phone showing a reminder card, with a bell beside it.
            sh::rounded(cr, w * 0.34, h * 0.06, w * 0.32, h * 0.88, w * 0.04);
            set(cr, rgb(60, 64, 80));
            cairo_fill(cr);
            sh::rounded(cr, w * 0.36, h * 0.12, w * 0.28, h * 0.74, w * 0.02);
            set(cr, rgb(245, 245, 250));
            cairo_fill(cr);
            sh::rounded(cr, w * 0.38, h * 0.2, w * 0.24, h * 0.16, w * 0.02);
            set(cr, classic::teal);
            cairo_fill(cr);
            // Three text lines at 0.44, 0.56 and 0.68 of the height; the last ends at 0.74, inside
            // the phone's screen, which reaches 0.86.
            for (int i = 0; i < 3; ++i) {
                sh::rounded(cr, w * 0.39, h * (0.44 + i * 0.12), w * 0.22, h * 0.06, w * 0.01);
                set(cr, rgb(210, 210, 220));
                cairo_fill(cr);
            }
            sh::bell(cr, w * 0.7, h * 0.14, w * 0.18, h * 0.3);
            set(cr, classic::yellow);
            cairo_fill(cr);
            sh::heart(cr, w * 0.12, h * 0.5, w * 0.16, h * 0.22);
            set(cr, classic::heart);
            cairo_fill(cr);
        };
        m["startscreen"] = [](cairo_t* cr, double w, double h, const Job&) {
            // The flat palette in large calm shapes.
            cairo_rectangle(cr, 0, 0, w, h);
            set(cr, flat::white);
            cairo_fill(cr);
            // The circles are larger than the space around their centres and run off the picture,
            // which crops them. Their size follows w alone, so they stay round on any screen
            // shape.
            sh::circle(cr, w * 0.1, h * 0.12, w * 0.5);
            set(cr, flat::peach);
            cairo_fill(cr);
            sh::circle(cr, w * 0.95, h * 0.9, w * 0.6);
            set(cr, flat::light_blue);
            cairo_fill(cr);
            sh::circle(cr, w * 0.85, h * 0.25, w * 0.18);
            set(cr, flat::yellow);
            cairo_fill(cr);
            emblem(cr, w * 0.5, h * 0.5, w * 0.2, flat::pink, flat::cerise);
        };
        m["Default_white"] = [](cairo_t* cr, double w, double h, const Job&) {
            cairo_rectangle(cr, 0, 0, w, h);
            set(cr, rgb(255, 255, 255));
            cairo_fill(cr);
            emblem(cr, w * 0.5, h * 0.45, w * 0.16, flat::pink, flat::cerise);
            // The distance below the emblem is measured in widths, like the emblem and the text,
            // so the group keeps its proportions on tall and short screens alike.
            label(cr, "pelun", w * 0.5, h * 0.45 + w * 0.28, w * 0.1, flat::dark_brown);
        };
        m["cloudwork"] = [](cairo_t* cr, double w, double h, const Job&) {
            vertical_gradient(cr, w, h, {{0, rgb(120, 180, 230)}, {1, rgb(220, 238, 250)}});
            // A fixed seed, since this picture does not depend on its folder.
            Random rnd(7);
            for (int i = 0; i < 9; ++i) {
                const double cw = w * (0.3 + 0.3 * rnd.next());
                sh::cloud(cr, w * rnd.next() - cw / 3, h * rnd.next(), cw, cw * 0.5);
                set(cr, rgb(255, 255, 255, 0.45 + 0.4 * rnd.next()));
                cairo_fill(cr);
            }
            // A big cloud with an arrow down: the backup comes back.
            sh::cloud(cr, w * 0.2, h * 0.3, w * 0.6, w * 0.36);
            set(cr, rgb(255, 255, 255));
            cairo_fill(cr);
            cairo_save(cr);
            // With the flip that follows, y becomes 0.6 h + 0.324 w - y. The arrow's top at 0.3 h
            // + 0.12 w therefore lands at 0.3 h + 0.204 w and points down, still within the big
            // cloud.
            cairo_translate(cr, 0, h * 0.3 * 2 + w * 0.36 * 0.9);
            cairo_scale(cr, 1, -1);
            sh::arrow_up(cr, w * 0.43, h * 0.3 + w * 0.12, w * 0.14, w * 0.2);
            cairo_restore(cr);
            set(cr, rgb(85, 135, 162));
            cairo_fill(cr);
        };
        m["back"] = [](cairo_t* cr, double w, double h, const Job&) {
            sh::circle(cr, w / 2, h / 2, w * 0.44);
            set(cr, rgb(0, 0, 0, 0.35));
            cairo_fill(cr);
            sh::chevron_left(cr, w * 0.3, h * 0.25, w * 0.36, h * 0.5, w * 0.12);
            set(cr, rgb(255, 255, 255));
            cairo_fill(cr);
        };
        m["home"] = [](cairo_t* cr, double w, double h, const Job&) {
            sh::circle(cr, w / 2, h / 2, w * 0.44);
            set(cr, rgb(0, 0, 0, 0.35));
            cairo_fill(cr);
            // The outline of a house, clockwise from the roof's peak; the eaves at 0.22 and 0.78
            // stand out beyond the walls at 0.3 and 0.7.
            cairo_move_to(cr, w * 0.5, h * 0.22);
            cairo_line_to(cr, w * 0.78, h * 0.48);
            cairo_line_to(cr, w * 0.7, h * 0.48);
            cairo_line_to(cr, w * 0.7, h * 0.76);
            cairo_line_to(cr, w * 0.3, h * 0.76);
            cairo_line_to(cr, w * 0.3, h * 0.48);
            cairo_line_to(cr, w * 0.22, h * 0.48);
            cairo_close_path(cr);
            set(cr, rgb(255, 255, 255));
            cairo_fill(cr);
        };
        m["close"] = [](cairo_t* cr, double w, double h, const Job&) {
            sh::circle(cr, w / 2, h / 2, w * 0.44);
            set(cr, rgb(0, 0, 0, 0.5));
            cairo_fill(cr);
            cairo_move_to(cr, w * 0.32, h * 0.32);
            cairo_line_to(cr, w * 0.68, h * 0.68);
            // Starts a second separate line in the same path, so one stroke draws both and their
            // crossing is not painted twice.
            cairo_move_to(cr, w * 0.68, h * 0.32);
            cairo_line_to(cr, w * 0.32, h * 0.68);
            set(cr, rgb(255, 255, 255));
            cairo_set_line_width(cr, w * 0.08);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        };
        // Small previews of four themes: background, a grid of cells and a bar.
        auto preview = [](const char* folder) {
            // Keeps only the pointer, and the drawing runs long after this call returns. That
            // works because the callers pass string literals, which live as long as the program;
            // the buffer of a temporary string would not.
            return Draw([folder](cairo_t* cr, double w, double h, const Job&) {
                const Mood md = mood_of(folder);
                // The job's own folder is ignored. With the mood and seed of the previewed folder,
                // the pattern matches the one bg_pelun draws there.
                background(cr, w, h, md, seed_of(folder));
                // Columns are 1.02 cw apart, so the seventh ends at about 0.97 w and the margins
                // on both sides match. The sixth row ends at about 0.76 h, above the lower bar at
                // 0.8 h.
                const double cw = w / 7.5, chh = h * 0.1;
                for (int r = 0; r < 6; ++r)
                    for (int c = 0; c < 7; ++c) {
                        sh::rounded(cr, w * 0.03 + c * cw * 1.02, h * 0.14 + r * chh * 1.05, cw * 0.94,
                                    chh * 0.94, 3);
                        set(cr, md.light ? rgb(255, 255, 255, 0.85) : rgb(0, 0, 0, 0.35));
                        cairo_fill(cr);
                    }
                cairo_rectangle(cr, 0, h * 0.8, w, h * 0.2);
                set(cr, md.bar);
                cairo_fill(cr);
                cairo_rectangle(cr, 0, 0, w, h * 0.1);
                set(cr, md.bar);
                cairo_fill(cr);
            });
        };
        m["theme_white"] = preview("graphics/theme4");
        m["theme_black"] = preview("graphics/theme5");
        m["theme_wood"] = preview("graphics/theme2");
        m["theme_sunrise"] = [](cairo_t* cr, double w, double h, const Job& j) {
            // Calling table() here is fine because the drawing runs after the map is complete.
            // Calling it directly while the map is being built would enter the static's
            // initialisation a second time, which is undefined.
            table().at("bg_background_sunrise")(cr, w, h, j);
            const double cw = w / 7.5, chh = h * 0.1;
            for (int r = 0; r < 6; ++r)
                for (int c = 0; c < 7; ++c) {
                    sh::rounded(cr, w * 0.03 + c * cw * 1.02, h * 0.14 + r * chh * 1.05, cw * 0.94,
                                chh * 0.94, 3);
                    set(cr, rgb(255, 255, 255, 0.12));
                    cairo_fill(cr);
                }
        };
        // The Wi-Fi page's pictures.
        m["backup"] = [](cairo_t* cr, double w, double h, const Job&) {
            sh::cloud(cr, w * 0.1, h * 0.15, w * 0.8, h * 0.55);
            set(cr, flat::light_blue);
            cairo_fill(cr);
            cairo_save(cr);
            // Together with the flip this turns y into 1.35 h - y, so the arrow's top at 0.4 h
            // lands at 0.95 h: it points down and sticks out below the cloud.
            cairo_translate(cr, 0, h * 1.35);
            cairo_scale(cr, 1, -1);
            sh::arrow_up(cr, w * 0.38, h * 0.4, w * 0.24, h * 0.4);
            cairo_restore(cr);
            set(cr, flat::dark_blue);
            cairo_fill(cr);
        };
        m["restore"] = [](cairo_t* cr, double w, double h, const Job&) {
            sh::cloud(cr, w * 0.1, h * 0.15, w * 0.8, h * 0.55);
            set(cr, flat::peach);
            cairo_fill(cr);
            sh::arrow_up(cr, w * 0.38, h * 0.3, w * 0.24, h * 0.5);
            set(cr, flat::brown);
            cairo_fill(cr);
        };
        m["pelun"] = [](cairo_t* cr, double w, double h, const Job&) {
            emblem(cr, w / 2, h / 2, std::fmin(w, h) * 0.45, flat::pink, flat::cerise);
        };
        return m;
    }();
    return t;
}

} // namespace

// Draws the job's picture and returns true, or returns false with the canvas untouched if there is
// no drawing for the name. The generator counts that as a failed entry, so a new picture in the
// manifest needs a drawing in the table or among the icons.
bool draw_scenery(const Job& job, Canvas& canvas) {
    const int phase = phase_index(job.name);
    // Both the name and the folder must match, so a picture elsewhere that shares a phase's name
    // is still looked up in the table.
    if (phase >= 0 && job.folder.find("moonphases") != std::string::npos) {
        moon(canvas.cr(), job.width, job.height, phase, job.look == Look::Flat);
        return true;
    }
    const auto& t = table();
    const auto it = t.find(job.name);
    if (it == t.end())
        return false;
    it->second(canvas.cr(), job.width, job.height, job);
    return true;
}

} // namespace artgen
