/*
 * The icons and controls of both looks. Every glyph is drawn once, in a
 * rectangle, with the pen deciding the paint: white with cut-out details for
 * the flat modern look (the app tints them), colour with outline and
 * highlight for the classic look. The table at the end maps each file name
 * to its glyph; names ending in "_off" draw the same glyph greyed out.
 */
#include "art.h"
#include "shapes.h"

#include <cmath>
#include <functional>
#include <map>

namespace artgen {

// The margin is taken off all four edges, then the full width is tried and the height decides only
// if the result is too tall. For 100 by 50, aspect 1 and margin 0.04, m is 2 and the inner space
// 96 by 46; a width of 96 would need a height of 96, so the result is 46 by 46 at x 27, y 2. The
// aspect must be above zero and the margin below one half.
Rect fit(Rect r, double aspect, double margin) {
    const double m = std::fmin(r.w, r.h) * margin;
    Rect in{r.x + m, r.y + m, r.w - 2 * m, r.h - 2 * m};
    double w = in.w, h = in.w / aspect;
    if (h > in.h) {
        h = in.h;
        w = h * aspect;
    }
    return {in.x + (in.w - w) / 2, in.y + (in.h - h) / 2, w, h};
}

namespace {

using namespace classic;
namespace sh = shape;

// Paints a shape as a body with its highlight.
void solid(Pen& p, const std::function<void()>& path, Colour c) {
    // The path is built twice because body() consumes it. The callback must therefore add the same
    // path at each call and paint nothing itself.
    path();
    p.body(c);
    path();
    p.shine();
}

// A badge laid over the lower right of a glyph: a gap around it, then the badge.
void badge(Pen& p, const std::function<void()>& path, Colour c, double gap) {
    // The gap erases the whole footprint of the badge and a rim around it, so the glyph underneath
    // does not show through a badge painted in a partly transparent tone.
    path();
    p.gap(gap);
    solid(p, path, c);
}

// ---- Glyphs --------------------------------------------------------------

struct HeartKind {
    // The flags are independent of each other: each one adds its own part to the picture, so every
    // combination can be drawn.
    bool multi = false, prot = false, orgasm = false;
};

// Paints from back to front: the heart or pair of hearts, then the spark, then the shield. Each
// later part first clears its surroundings, so changing the order would cut gaps into the wrong
// shapes.
void heart_glyph(Pen& p, Rect r, HeartKind k) {
    cairo_t* cr = p.cr();
    const double gap = r.w * 0.035;
    if (k.multi) {
        // A smaller heart behind at the upper right, the main one in front.
        const Rect back{r.x + r.w * 0.38, r.y, r.w * 0.62, r.h * 0.62};
        solid(
            p, [&] { sh::heart(cr, back.x, back.y, back.w, back.h); }, rose);
        // The two hearts overlap between 38% and 80% of the width. The gap cut below keeps them
        // apart, which matters most in the flat look, where both are the same white.
        const Rect front{r.x, r.y + r.h * 0.2, r.w * 0.8, r.h * 0.8};
        auto path = [&] { sh::heart(cr, front.x, front.y, front.w, front.h); };
        path();
        p.gap(gap);
        solid(p, path, heart);
    } else {
        solid(
            p, [&] { sh::heart(cr, r.x, r.y, r.w, r.h); }, heart);
    }
    if (k.orgasm) {
        // A spark at the upper left.
        const double s = r.w * 0.2;
        badge(
            p, [&] { sh::star(cr, r.x + s * 0.9, r.y + s * 0.9, s, s * 0.42, 4); }, yellow, gap);
    }
    if (k.prot) {
        // The shield takes 42% of the width and half of the height and ends exactly at the lower
        // right corner of r.
        const double sw = r.w * 0.42, shh = r.h * 0.5;
        const Rect s{r.x + r.w - sw, r.y + r.h - shh, sw, shh};
        badge(
            p, [&] { sh::shield(cr, s.x, s.y, s.w, s.h); }, green, gap);
        // A tick on the shield.
        cairo_move_to(cr, s.x + s.w * 0.28, s.y + s.h * 0.48);
        cairo_line_to(cr, s.x + s.w * 0.45, s.y + s.h * 0.64);
        cairo_line_to(cr, s.x + s.w * 0.74, s.y + s.h * 0.32);
        // In the flat look the tick is erased from the shield just painted, so it has to come
        // after the badge.
        p.detail_line(white, s.w * 0.12);
    }
}

// Fills r as it is, without fitting a ratio, so the caller chooses the proportions of the drop.
void drop_glyph(Pen& p, Rect r, Colour c = red) {
    cairo_t* cr = p.cr();
    solid(
        p, [&] { sh::drop(cr, r.x, r.y, r.w, r.h); }, c);
    // The flat look has neither gradient nor highlight, so a cut arc gives the drop its form; the
    // classic look already got its highlight from solid().
    if (p.flat()) {
        // A crescent of light on the left side.
        cairo_new_sub_path(cr);
        // The y axis points down, so the arc runs from the lower left at 0.75 pi, past the left at
        // pi, to slightly above it at 1.15 pi.
        cairo_arc(cr, r.x + r.w * 0.5, r.y + r.h * 0.66, r.w * 0.3, M_PI * 0.75, M_PI * 1.15);
        p.detail_line(white, r.w * 0.07);
    }
}

// Draws the drop and leaves a mark inside it. Both marks are only built as a path in the branches
// and share the one detail() call at the end.
void period_mark_glyph(Pen& p, Rect r, bool start) {
    cairo_t* cr = p.cr();
    const Rect d = fit(r, 0.78, 0.02);
    solid(
        p, [&] { sh::drop(cr, d.x, d.y, d.w, d.h); }, red);
    // The mark is centred at 66% of the drop's height rather than in its middle, and s, 22% of the
    // width, is its half size.
    const double cx = d.x + d.w / 2, cy = d.y + d.h * 0.66, s = d.w * 0.22;
    if (start) {
        // A triangle pointing right: the period begins.
        cairo_move_to(cr, cx - s * 0.7, cy - s);
        cairo_line_to(cr, cx + s, cy);
        cairo_line_to(cr, cx - s * 0.7, cy + s);
        cairo_close_path(cr);
    } else {
        // A square: the period stops.
        sh::rounded(cr, cx - s * 0.8, cy - s * 0.8, s * 1.6, s * 1.6, s * 0.2);
    }
    p.detail(white);
}

// Builds the pill in layers: a white capsule, a coloured half clipped to it, the groove, and in
// the classic look a fresh outline. The axis runs from the lower left to the upper right, and the
// groove crosses it at a right angle.
void pill_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const double x1 = r.x + r.w * 0.27, y1 = r.y + r.h * 0.73, x2 = r.x + r.w * 0.73, y2 = r.y + r.h * 0.27;
    const double rad = r.w * 0.2;
    solid(
        p, [&] { sh::capsule(cr, x1, y1, x2, y2, rad); }, white);
    // The coloured half, towards the upper right.
    cairo_save(cr);
    // The clip keeps the large triangle below inside the capsule. It can only be widened again by
    // the restore, so the save before it must stay paired.
    sh::capsule(cr, x1, y1, x2, y2, rad);
    cairo_clip(cr);
    const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    // Two corners lie on the falling diagonal through the middle and the third far to the upper
    // right, so the triangle covers everything on that side of the groove.
    cairo_move_to(cr, mx - r.w, my - r.w);
    cairo_line_to(cr, mx + r.w, my + r.w);
    cairo_line_to(cr, mx + r.w * 2, my - r.w * 2);
    cairo_close_path(cr);
    // In the flat look both halves are white and only the groove separates them. The unused
    // triangle must be dropped, or it would join the groove's path and be stroked with it.
    if (p.flat()) {
        cairo_new_path(cr);
    } else {
        p.plain(blue);
    }
    cairo_restore(cr);
    // The groove between the halves.
    cairo_move_to(cr, mx - rad * 0.72, my - rad * 0.72);
    cairo_line_to(cr, mx + rad * 0.72, my + rad * 0.72);
    p.detail_line(darker(blue, 0.4), r.w * 0.05);
    if (!p.flat()) {
        // The blue fill covers the inner half of the outline that body() drew, so the edge is
        // stroked once more around both halves.
        sh::capsule(cr, x1, y1, x2, y2, rad);
        cairo_set_source_rgba(cr, 0.2, 0.25, 0.4, 1);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
    }
}

// The bulb is as wide as the fitted rectangle and the tube half as wide. The outline is painted
// first, the glass is cut or left pale, and the mercury goes on top.
void thermometer_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const Rect t = fit(r, 0.46, 0.02);
    const double cx = t.x + t.w / 2, bulb = t.w * 0.5, tube = t.w * 0.25;
    auto outline = [&] {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, t.y + tube, tube, M_PI, 0);
        cairo_line_to(cr, cx + tube, t.y + t.h - bulb * 1.6);
        // The bulb's arc leaves an opening of one radian at the top for the tube. Half of that
        // opening is sin(0.5) * 0.5 = 0.24 of the width, close to the tube's radius of 0.25, so
        // the two join without a visible step.
        cairo_arc(cr, cx, t.y + t.h - bulb, bulb, -M_PI / 2 + 0.5, 1.5 * M_PI - 0.5);
        cairo_close_path(cr);
    };
    solid(p, outline, rgb(235, 240, 245));
    // Without this cut the white mercury would vanish in the white body.
    if (p.flat()) {
        // Cut the glass, leave the mercury.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, t.y + tube, tube * 0.55, M_PI, 0);
        cairo_line_to(cr, cx + tube * 0.55, t.y + t.h - bulb);
        cairo_line_to(cr, cx - tube * 0.55, t.y + t.h - bulb);
        cairo_close_path(cr);
        p.detail(white);
    }
    // The mercury column and bulb.
    sh::rounded(cr, cx - tube * 0.45, t.y + t.h * 0.35, tube * 0.9, t.h * 0.5, tube * 0.45);
    // Column and bulb are parts of one path, so a single fill paints them without a seam.
    sh::circle(cr, cx, t.y + t.h - bulb, bulb * 0.68);
    p.plain(red);
    // The scale marks.
    for (int i = 0; i < 4; ++i) {
        const double y = t.y + t.h * (0.18 + i * 0.1);
        cairo_move_to(cr, cx + tube * 1.5, y);
        // Even marks are longer than odd ones. They start at 1.5 tube radii from the centre, clear
        // of the tube, so they are painted with line() and not cut out.
        cairo_line_to(cr, cx + tube * (i % 2 ? 2.1 : 2.6), y);
    }
    p.line(dark, t.w * 0.06);
}

// The body begins 8% below the top of the fitted rectangle. Dial, needle and pads are all details,
// so in the flat look they are holes in the white body.
void scale_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const Rect s = fit(r, 0.9, 0.02);
    // A bathroom scale: a rounded body with a dial window and a needle.
    solid(
        p, [&] { sh::rounded(cr, s.x, s.y + s.h * 0.08, s.w, s.h * 0.92, s.w * 0.2); }, sky);
    const double cx = s.x + s.w / 2, cy = s.y + s.h * 0.42, rad = s.w * 0.3;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy + rad * 0.35, rad, M_PI * 1.12, M_PI * 1.88);
    // The inner arc is run backwards so that the path goes out along the rim and returns along the
    // inside, which closes to a curved band instead of a full wedge.
    cairo_arc_negative(cr, cx, cy + rad * 0.35, rad * 0.45, M_PI * 1.88, M_PI * 1.12);
    cairo_close_path(cr);
    p.detail(white);
    // The needle turns on the same point that both dial arcs are centred on, so moving the dial
    // means moving all three.
    cairo_move_to(cr, cx, cy + rad * 0.35);
    cairo_line_to(cr, cx + rad * 0.45, cy - rad * 0.35);
    p.detail_line(red, s.w * 0.06);
    if (!p.flat()) {
        sh::circle(cr, cx, cy + rad * 0.35, s.w * 0.05);
        p.plain(dark);
    }
    // Two feet pads.
    sh::rounded(cr, s.x + s.w * 0.16, s.y + s.h * 0.72, s.w * 0.26, s.h * 0.12, s.h * 0.05);
    sh::rounded(cr, s.x + s.w * 0.58, s.y + s.h * 0.72, s.w * 0.26, s.h * 0.12, s.h * 0.05);
    p.detail(darker(sky, 0.25));
}

// Draws the sheet with its lower right corner cut off, then the lines of writing, then the fold in
// the missing corner. fold is the length of both short sides.
void note_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const Rect n = fit(r, 0.78, 0.02);
    const double fold = n.w * 0.28;
    auto sheet = [&] {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, n.x, n.y);
        cairo_line_to(cr, n.x + n.w, n.y);
        cairo_line_to(cr, n.x + n.w, n.y + n.h - fold);
        cairo_line_to(cr, n.x + n.w - fold, n.y + n.h);
        cairo_line_to(cr, n.x, n.y + n.h);
        cairo_close_path(cr);
    };
    solid(p, sheet, paper);
    for (int i = 0; i < 4; ++i) {
        const double y = n.y + n.h * (0.22 + i * 0.17);
        cairo_move_to(cr, n.x + n.w * 0.16, y);
        // The last of the four lines stops at 55% of the width, which keeps it clear of the fold,
        // where the cut corner begins at 72%.
        cairo_line_to(cr, n.x + n.w * (i == 3 ? 0.55 : 0.84), y);
    }
    p.detail_line(rgb(150, 120, 90), n.w * 0.07);
    // The turned corner.
    cairo_move_to(cr, n.x + n.w, n.y + n.h - fold);
    cairo_line_to(cr, n.x + n.w - fold, n.y + n.h - fold);
    cairo_line_to(cr, n.x + n.w - fold, n.y + n.h);
    cairo_close_path(cr);
    // The fold lies outside the sheet's diagonal edge by half, so the flat look only cuts its two
    // inner sides. The path is started again without closing it, since a closed one would stroke
    // the diagonal as well.
    if (p.flat()) {
        cairo_new_path(cr);
        cairo_move_to(cr, n.x + n.w, n.y + n.h - fold);
        cairo_line_to(cr, n.x + n.w - fold, n.y + n.h - fold);
        cairo_line_to(cr, n.x + n.w - fold, n.y + n.h);
        p.detail_line(white, n.w * 0.05);
    } else {
        p.plain(rgb(220, 200, 140));
    }
}

// Cuts the picture area out of the frame and then puts the scenery back with plain(). In the flat
// look this gives white hills and a white sun inside a hole; with detail() they would be erased
// along with the sky.
void photo_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const Rect f = fit(r, 1.06, 0.02);
    solid(
        p, [&] { sh::rounded(cr, f.x, f.y, f.w, f.h, f.w * 0.1); }, white);
    // The picture area is inset by 10% at the sides and 12% at top and bottom, and the scenery is
    // placed relative to it, so it follows when the frame changes.
    const Rect in{f.x + f.w * 0.1, f.y + f.h * 0.12, f.w * 0.8, f.h * 0.76};
    sh::rounded(cr, in.x, in.y, in.w, in.h, f.w * 0.04);
    p.detail(sky);
    // A mountain and the sun inside the frame.
    cairo_move_to(cr, in.x, in.y + in.h);
    cairo_line_to(cr, in.x + in.w * 0.35, in.y + in.h * 0.4);
    cairo_line_to(cr, in.x + in.w * 0.6, in.y + in.h * 0.72);
    cairo_line_to(cr, in.x + in.w * 0.75, in.y + in.h * 0.55);
    cairo_line_to(cr, in.x + in.w, in.y + in.h);
    cairo_close_path(cr);
    p.plain(green);
    sh::circle(cr, in.x + in.w * 0.75, in.y + in.h * 0.27, in.w * 0.11);
    p.plain(yellow);
}

// The housing and the raised part on top form one path and are filled together. The lens is a
// larger hole with a smaller disc inside, which leaves a ring between them in both looks.
void camera_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const Rect c = fit(r, 1.3, 0.04);
    auto body = [&] {
        sh::rounded(cr, c.x, c.y + c.h * 0.18, c.w, c.h * 0.82, c.w * 0.1);
        sh::rounded(cr, c.x + c.w * 0.3, c.y, c.w * 0.4, c.h * 0.3, c.w * 0.05);
    };
    solid(p, body, rgb(90, 100, 115));
    sh::circle(cr, c.x + c.w / 2, c.y + c.h * 0.58, c.h * 0.3);
    p.detail(white);
    sh::circle(cr, c.x + c.w / 2, c.y + c.h * 0.58, c.h * 0.19);
    p.plain(sky);
    sh::circle(cr, c.x + c.w * 0.86, c.y + c.h * 0.34, c.h * 0.05);
    p.detail(yellow);
}

void library_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    // Two photos fanned out behind the front one.
    const Rect f = fit(r, 1.0, 0.04);
    // Only the plate behind is tilted, by a quarter radian to the left. The restore comes before
    // the front photo is placed, so that one stands upright in r's own coordinates.
    cairo_save(cr);
    cairo_translate(cr, f.x + f.w / 2, f.y + f.h / 2);
    cairo_rotate(cr, -0.25);
    sh::rounded(cr, -f.w * 0.36, -f.h * 0.36, f.w * 0.72, f.h * 0.6, f.w * 0.06);
    p.body(rgb(230, 230, 235));
    cairo_restore(cr);
    const Rect front{f.x + f.w * 0.12, f.y + f.h * 0.3, f.w * 0.82, f.h * 0.64};
    sh::rounded(cr, front.x, front.y, front.w, front.h, f.w * 0.06);
    // Clears the place of the front photo before it is painted. The rounded shape here covers the
    // space handed to photo_glyph(), which then fits its own frame a little smaller inside.
    p.gap(f.w * 0.03);
    photo_glyph(p, front);
}

enum class Mood { Bad, Casual, Great, Off };

// One round head for all moods: the colour and the mouth follow the mood, the eyes stay the same.
// The branches only build the mouth, and the last call strokes it.
void face_glyph(Pen& p, Rect r, Mood m) {
    cairo_t* cr = p.cr();
    const Colour c = m == Mood::Bad ? rgb(232, 84, 70) : m == Mood::Casual ? yellow : green;
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = std::fmin(r.w, r.h) * 0.47;
    solid(
        p, [&] { sh::circle(cr, cx, cy, rad); }, c);
    sh::ellipse(cr, cx - rad * 0.35, cy - rad * 0.22, rad * 0.11, rad * 0.16);
    sh::ellipse(cr, cx + rad * 0.35, cy - rad * 0.22, rad * 0.11, rad * 0.16);
    p.detail(ink);
    if (m == Mood::Great) {
        cairo_new_sub_path(cr);
        // This is the lower part of a circle around the middle of the face, so the corners of the
        // mouth point up.
        cairo_arc(cr, cx, cy + rad * 0.02, rad * 0.52, M_PI * 0.18, M_PI * 0.82);
    } else if (m == Mood::Bad) {
        cairo_new_sub_path(cr);
        // The circle's centre lies far down at 0.78 of the radius and its upper part is used. The
        // middle of the mouth is at 0.78 - 0.45 = 0.33 and the corners lower, at about 0.52, which
        // turns it into a frown.
        cairo_arc(cr, cx, cy + rad * 0.78, rad * 0.45, M_PI * 1.2, M_PI * 1.8);
    } else {
        cairo_move_to(cr, cx - rad * 0.38, cy + rad * 0.4);
        cairo_line_to(cr, cx + rad * 0.38, cy + rad * 0.4);
    }
    p.detail_line(ink, rad * 0.13);
}

enum class Ovulation { Egg, HighlyFertile, Negative };

void egg_glyph(Pen& p, Rect r, Ovulation kind) {
    cairo_t* cr = p.cr();
    // The rays need room, so the egg itself is fitted with a larger margin. In a square of 100 it
    // is 64 high, and the rays reach 0.78 * 64 = 50 from the centre, just to the sides of the
    // square.
    const Rect e = kind == Ovulation::HighlyFertile ? fit(r, 0.62, 0.18) : fit(r, 0.62, 0.02);
    if (kind == Ovulation::HighlyFertile) {
        // Rays around the egg: a fertile day.
        const double cx = e.x + e.w / 2, cy = e.y + e.h * 0.55;
        // Eight rays, 45 degrees apart, collected in one path. They start at 62% of the egg's
        // height from the centre, outside the shell, because the egg is painted after them.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            cairo_move_to(cr, cx + std::cos(a) * e.h * 0.62, cy + std::sin(a) * e.h * 0.62);
            cairo_line_to(cr, cx + std::cos(a) * e.h * 0.78, cy + std::sin(a) * e.h * 0.78);
        }
        p.line(orange, e.w * 0.1);
    }
    solid(
        p, [&] { sh::egg(cr, e.x, e.y, e.w, e.h); }, cream);
    if (p.flat()) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, e.x + e.w * 0.5, e.y + e.h * 0.6, e.w * 0.3, M_PI * 0.95, M_PI * 1.3);
        p.detail_line(white, e.w * 0.08);
    } else {
        // The yolk shows faintly through the shell.
        sh::circle(cr, e.x + e.w * 0.52, e.y + e.h * 0.6, e.w * 0.2);
        // This colour is set directly, with its own transparency, so the tone of the pen does not
        // change the yolk.
        cairo_set_source_rgba(cr, 1, 0.65, 0.1, 0.35);
        cairo_fill(cr);
    }
    // The minus sign goes on last, over the yolk or the cut arc; in the flat look it is a hole in
    // the egg.
    if (kind == Ovulation::Negative) {
        const double cx = e.x + e.w / 2, cy = e.y + e.h * 0.6;
        cairo_move_to(cr, cx - e.w * 0.26, cy);
        cairo_line_to(cr, cx + e.w * 0.26, cy);
        p.detail_line(rgb(70, 90, 130), e.w * 0.14);
    }
}

enum class TestResult { Negative, Positive, None };

// Draws a lying stick around the origin and lets the rotation set it up from the lower left to the
// upper right. All coordinates up to the restore are therefore along and across the stick, not
// those of r.
void test_glyph(Pen& p, Rect r, TestResult result) {
    cairo_t* cr = p.cr();
    const Rect t = fit(r, 1.0, 0.02);
    cairo_save(cr);
    cairo_translate(cr, t.x + t.w / 2, t.y + t.h / 2);
    cairo_rotate(cr, -M_PI / 4);
    // The stick is longer than the square is wide because it lies on the diagonal, which measures
    // 1.41 times the side.
    const double L = t.w * 1.22, W = t.w * 0.3;
    auto stick = [&] { sh::rounded(cr, -L / 2, -W / 2, L, W, W * 0.35); };
    solid(p, stick, white);
    // The cap at the left end.
    sh::rounded(cr, -L / 2, -W / 2, L * 0.28, W, W * 0.35);
    if (p.flat())
        cairo_new_path(cr);
    else
        p.plain(sky);
    // The result window with its lines.
    sh::rounded(cr, -L * 0.04, -W * 0.28, L * 0.32, W * 0.56, W * 0.12);
    p.detail(rgb(240, 240, 240));
    if (result != TestResult::None) {
        // In the flat look the bars span the full height of the window, 0.56 of the stick's width,
        // and so join its edges. The classic bars are shorter at 0.48 and stand free on the grey
        // ground.
        if (p.flat()) {
            // Lines stand in the cut window as white bars.
            cairo_rectangle(cr, L * 0.03, -W * 0.28, L * 0.04, W * 0.56);
            if (result == TestResult::Positive)
                cairo_rectangle(cr, L * 0.16, -W * 0.28, L * 0.04, W * 0.56);
            p.plain(white);
        } else {
            cairo_rectangle(cr, L * 0.03, -W * 0.24, L * 0.04, W * 0.48);
            if (result == TestResult::Positive)
                cairo_rectangle(cr, L * 0.16, -W * 0.24, L * 0.04, W * 0.48);
            p.plain(red);
        }
    }
    cairo_restore(cr);
}

// Paints an ellipse, a dark opening and a curved light on the upper left. The light is a detail
// line, so the flat look cuts it out like the opening.
void cervix_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const Rect c = fit(r, 1.2, 0.02);
    const double cx = c.x + c.w / 2, cy = c.y + c.h / 2;
    solid(
        p, [&] { sh::ellipse(cr, cx, cy, c.w / 2, c.h / 2); }, rgb(240, 160, 170));
    // The opening: a short slit in the middle, dark enough to show through any tint.
    cairo_move_to(cr, cx - c.w * 0.13, cy + c.h * 0.02);
    cairo_curve_to(cr, cx - c.w * 0.05, cy + c.h * 0.04, cx + c.w * 0.05, cy + c.h * 0.04, cx + c.w * 0.13,
                   cy + c.h * 0.02);
    if (p.flat()) {
        p.detail_line(white, c.h * 0.09);
    } else {
        // This bypasses the pen and its tone. The near-white tone would otherwise turn the opening
        // almost as pale as the body.
        cairo_set_line_width(cr, c.h * 0.09);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_source_rgba(cr, 0.35, 0.1, 0.15, 0.75);
        cairo_stroke(cr);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, c.w * 0.34, M_PI * 1.1, M_PI * 1.45);
    p.detail_line(lighter(rgb(240, 160, 170), 0.6), c.w * 0.05);
}

// The drops are painted from the largest to the smallest, and each small one clears its
// surroundings first. The gap also bites into the large drop where they come close.
void mucus_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const Rect m = fit(r, 0.85, 0.02);
    // A large drop with two small ones beside it.
    const Colour c = rgb(120, 190, 235);
    solid(
        p, [&] { sh::drop(cr, m.x, m.y + m.h * 0.2, m.w * 0.62, m.h * 0.8); }, c);
    auto small = [&] { sh::drop(cr, m.x + m.w * 0.62, m.y, m.w * 0.36, m.h * 0.46); };
    small();
    p.gap(m.w * 0.03);
    solid(p, small, c);
    auto tiny = [&] { sh::drop(cr, m.x + m.w * 0.7, m.y + m.h * 0.58, m.w * 0.26, m.h * 0.34); };
    tiny();
    p.gap(m.w * 0.03);
    solid(p, tiny, c);
}

void bolt_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const Rect b = fit(r, 0.45, 0.02);
    solid(
        p, [&] { sh::bolt(cr, b.x, b.y, b.w, b.h); }, orange);
}

// Splits the box into equal columns and centres one bolt in each. With a count of 3 and a width of
// 100 the columns begin at 0, 33.3 and 66.7. The count must be at least 1.
void bolts_glyph(Pen& p, Box box, int count) {
    for (int i = 0; i < count; ++i)
        bolt_glyph(p, {box.w * i / count, 0, box.w / count, box.h});
}

// Level 0 is an empty ring and ends early. Higher levels fill the disc with yellow, orange or red,
// where every level above 2 is red, and cut as many bars as the level says.
void symptom_level_glyph(Pen& p, Rect r, int level) {
    cairo_t* cr = p.cr();
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = std::fmin(r.w, r.h) * 0.44;
    if (level == 0) {
        sh::circle(cr, cx, cy, rad * 0.8);
        p.line(grey, rad * 0.18);
        return;
    }
    const Colour c = level == 1 ? yellow : level == 2 ? orange : red;
    solid(
        p, [&] { sh::circle(cr, cx, cy, rad); }, c);
    // One to three bars, like a signal of strength.
    for (int i = 0; i < level; ++i) {
        // The bars stand at -0.45, 0 and 0.45 of the radius and are 0.4, 0.7 and 1.0 of it high.
        // They share the same foot, since the height is subtracted from a fixed lower edge.
        const double x = cx - rad * 0.45 + i * rad * 0.45, hh = rad * (0.4 + 0.3 * i);
        sh::rounded(cr, x - rad * 0.12, cy + rad * 0.45 - hh, rad * 0.24, hh, rad * 0.08);
    }
    p.detail(white);
}

enum class Ring { Plain, In, Out };

// Paints the ring first and the arrow over it. size is the smaller side, and every other measure
// comes from it.
void ring_glyph(Pen& p, Rect r, Ring kind) {
    cairo_t* cr = p.cr();
    // With an arrow the ring moves to the left to make room for it.
    const bool arrow = kind != Ring::Plain;
    const double size = std::fmin(r.w, r.h);
    const double rad = arrow ? size * 0.34 : size * 0.4;
    // With size 100 the ring has its centre at 38 and reaches to 72, while the arrow spans 42 to
    // 98. It therefore crosses the right side of the band and starts just beside the centre.
    const double cx = arrow ? r.x + rad + size * 0.04 : r.x + r.w / 2, cy = r.y + r.h / 2;
    auto ring = [&] {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, rad, 0, 2 * M_PI);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        // The inner circle runs against the outer one, so the two windings cancel and the middle
        // stays empty under cairo's default fill rule.
        cairo_arc_negative(cr, cx, cy, rad * 0.64, 2 * M_PI, 0);
        cairo_close_path(cr);
    };
    solid(p, ring, purple);
    if (!arrow)
        return;
    // A level arrow across the ring's right side: pointing into the middle
    // when the ring goes in, pointing out of it when it comes out.
    const double len = size * 0.56, thick = size * 0.3;
    auto arrow_shape = [&] {
        // The turn applies only while the path is built. Cairo keeps a path across a restore, so
        // gap() and solid() paint it with the ordinary scale and the gradient runs from top to
        // bottom.
        cairo_save(cr);
        if (kind == Ring::In) {
            cairo_translate(cr, r.x + r.w - len / 2 - size * 0.02, cy);
            cairo_rotate(cr, -M_PI / 2);
        } else {
            cairo_translate(cr, r.x + r.w - len / 2 - size * 0.02, cy);
            cairo_rotate(cr, M_PI / 2);
        }
        sh::arrow_up(cr, -thick / 2, -len / 2, thick, len);
        cairo_restore(cr);
    };
    arrow_shape();
    p.gap(size * 0.03);
    solid(p, arrow_shape, kind == Ring::In ? green : red);
}

// Both signs consist of strokes of the same width t, painted with line(), so they stay solid white
// in the flat look. The circle is inset by t to keep its stroke inside r.
void gender_glyph(Pen& p, Rect r, bool male) {
    cairo_t* cr = p.cr();
    const Colour c = male ? rgb(60, 130, 220) : rgb(228, 88, 160);
    const double t = std::fmin(r.w, r.h) * 0.13;
    if (male) {
        const double rad = r.w * 0.28, cx = r.x + rad + t, cy = r.y + r.h - rad - t;
        sh::circle(cr, cx, cy, rad);
        p.line(c, t);
        // The tip of the arrow is held back from the corner by 0.8 t, because the round joins
        // reach half a stroke width beyond the path.
        const double ex = r.x + r.w - t * 0.8, ey = r.y + t * 0.8;
        cairo_move_to(cr, cx + rad * 0.7, cy - rad * 0.7);
        cairo_line_to(cr, ex, ey);
        cairo_move_to(cr, ex - r.w * 0.3, ey);
        cairo_line_to(cr, ex, ey);
        cairo_line_to(cr, ex, ey + r.w * 0.3);
        p.line(c, t);
    } else {
        const double rad = r.w * 0.33, cx = r.x + r.w / 2, cy = r.y + rad + t;
        sh::circle(cr, cx, cy, rad);
        p.line(c, t);
        cairo_move_to(cr, cx, cy + rad);
        cairo_line_to(cr, cx, r.y + r.h - t * 0.6);
        cairo_move_to(cr, cx - rad * 0.75, r.y + r.h - rad * 0.75);
        cairo_line_to(cr, cx + rad * 0.75, r.y + r.h - rad * 0.75);
        p.line(c, t);
    }
}

// The handle is a separate stroke that starts at the body's right side and ends at the edge of the
// fitted rectangle, in a darker shade of the same colour.
void pram_glyph(Pen& p, Rect r, Colour c) {
    cairo_t* cr = p.cr();
    const Rect b = fit(r, 1.1, 0.02);
    solid(
        p, [&] { sh::pram(cr, b.x, b.y, b.w, b.h); }, c);
    // The handle.
    cairo_move_to(cr, b.x + b.w * 0.92, b.y + b.h * 0.45);
    cairo_line_to(cr, b.x + b.w, b.y + b.h * 0.2);
    p.line(darker(c, 0.3), b.w * 0.07);
}

// Both radii are taken from the width alone, so r should be about square; in a low rectangle the
// star would stick out above and below.
void star_glyph(Pen& p, Rect r, Colour c) {
    solid(
        p, [&] { shape::star(p.cr(), r.x + r.w / 2, r.y + r.h * 0.53, r.w * 0.5, r.w * 0.21, 5); }, c);
}

// The wheel is painted whole and its hub cut out afterwards, so in the flat look the background
// shows through the middle.
void gear_glyph(Pen& p, Rect r, Colour c) {
    cairo_t* cr = p.cr();
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = std::fmin(r.w, r.h) / 2;
    solid(
        p, [&] { sh::gear(cr, cx, cy, rad, rad * 0.76, 9); }, c);
    sh::circle(cr, cx, cy, rad * 0.3);
    p.detail(white);
}

void bell_glyph(Pen& p, Rect r, Colour c) {
    solid(
        p, [&] { shape::bell(p.cr(), r.x, r.y, r.w, r.h); }, c);
}

// The axes come first, then the curve, then the dots, so that each dot covers the bend of the line
// beneath it.
void chart_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    // Axes and a rising and falling temperature line with dots.
    cairo_move_to(cr, r.x + r.w * 0.06, r.y + r.h * 0.04);
    cairo_line_to(cr, r.x + r.w * 0.06, r.y + r.h * 0.94);
    cairo_line_to(cr, r.x + r.w * 0.98, r.y + r.h * 0.94);
    p.line(dark, r.h * 0.07);
    // The points are shares of the width and height with y counted downwards: 0.2 is the highest
    // temperature in the curve and 0.74 the lowest.
    const double pts[][2] = {{0.16, 0.7}, {0.33, 0.62}, {0.5, 0.74}, {0.67, 0.3}, {0.84, 0.2}};
    for (int i = 0; i < 5; ++i) {
        const double x = r.x + r.w * pts[i][0], y = r.y + r.h * pts[i][1];
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    p.line(red, r.h * 0.07);
    for (auto& pt : pts) {
        sh::circle(cr, r.x + r.w * pt[0], r.y + r.h * pt[1], r.h * 0.075);
        p.body(red);
    }
}

// Three rows of a dot and a bar. The dot and the bar's left edge are measured by the height, so
// they stay round and evenly spaced in a wide rectangle; only the bar's length follows the width.
void list_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    for (int i = 0; i < 3; ++i) {
        const double y = r.y + r.h * (0.12 + i * 0.3);
        sh::circle(cr, r.x + r.h * 0.12, y + r.h * 0.1, r.h * 0.1);
        p.body(red);
        sh::rounded(cr, r.x + r.h * 0.34, y, r.w - r.h * 0.34, r.h * 0.2, r.h * 0.06);
        p.body(rgb(230, 230, 235));
    }
}

// The lines of the flap are cut or drawn into the finished envelope, and the heart comes last so
// that its gap also clears the flap.
void envelope_glyph(Pen& p, Rect r, bool with_heart) {
    cairo_t* cr = p.cr();
    const Rect e = fit(r, 1.45, 0.04);
    solid(
        p, [&] { sh::envelope(cr, e.x, e.y, e.w, e.h); }, white);
    cairo_move_to(cr, e.x + e.w * 0.06, e.y + e.h * 0.1);
    cairo_line_to(cr, e.x + e.w / 2, e.y + e.h * 0.56);
    cairo_line_to(cr, e.x + e.w * 0.94, e.y + e.h * 0.1);
    p.detail_line(grey, e.h * 0.08);
    if (with_heart) {
        // The heart deliberately passes the envelope's edge, by 4% of its width on the right and
        // 5% of its height at the bottom, like a seal laid over the corner.
        const Rect h{e.x + e.w * 0.62, e.y + e.h * 0.45, e.w * 0.42, e.h * 0.6};
        badge(
            p, [&] { sh::heart(cr, h.x, h.y, h.w, h.h); }, heart, e.w * 0.025);
    }
}

void people_glyph(Pen& p, Rect r, int count) {
    cairo_t* cr = p.cr();
    // Figures side by side, the middle one in front.
    const double w = r.w / (count * 0.75 + 0.25);
    // Neighbours overlap by a quarter of a figure. Three figures need 3 * 0.75 + 0.25 = 2.5
    // widths, so each one is r.w / 2.5 wide and the last ends exactly at the right edge.
    for (int i = 0; i < count; ++i) {
        // The front figure is skipped here and painted after the loop. For a count of 2 this is
        // the right one, for 3 the middle one.
        if (i == count / 2)
            continue;
        const double x = r.x + i * w * 0.75;
        solid(
            p, [&] { sh::person(cr, x, r.y + r.h * 0.12, w, r.h * 0.88); }, i % 2 ? rose : sky);
    }
    const double x = r.x + (count / 2) * w * 0.75;
    auto front = [&] { sh::person(cr, x, r.y, w, r.h); };
    front();
    // Clears an outline into the figures behind, which are also 12% shorter, so the front one
    // stands out even where all are white.
    p.gap(w * 0.04);
    solid(p, front, rgb(90, 160, 220));
}

// The whole net of lines is one path and is stroked once, so crossings are not painted double.
void globe_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = std::fmin(r.w, r.h) * 0.46;
    solid(
        p, [&] { sh::circle(cr, cx, cy, rad); }, rgb(70, 150, 220));
    sh::ellipse(cr, cx, cy, rad * 0.45, rad);
    cairo_move_to(cr, cx, cy - rad);
    cairo_line_to(cr, cx, cy + rad);
    cairo_move_to(cr, cx - rad, cy);
    cairo_line_to(cr, cx + rad, cy);
    // At half the radius above or below the middle the circle is still 0.87 of the radius wide to
    // each side, so these lines end just at the rim.
    cairo_move_to(cr, cx - rad * 0.86, cy - rad * 0.5);
    cairo_line_to(cr, cx + rad * 0.86, cy - rad * 0.5);
    cairo_move_to(cr, cx - rad * 0.86, cy + rad * 0.5);
    cairo_line_to(cr, cx + rad * 0.86, cy + rad * 0.5);
    p.detail_line(lighter(rgb(70, 150, 220), 0.6), rad * 0.08);
}

// The shackle is the upper half of a circle, drawn as a line. The keyhole, a circle and a bar in
// one path, is cut after the body is painted.
void padlock_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const Rect l = fit(r, 0.8, 0.02);
    cairo_new_sub_path(cr);
    cairo_arc(cr, l.x + l.w / 2, l.y + l.h * 0.34, l.w * 0.28, M_PI, 0);
    p.line(grey, l.w * 0.12);
    solid(
        p, [&] { sh::rounded(cr, l.x, l.y + l.h * 0.4, l.w, l.h * 0.6, l.w * 0.12); }, yellow);
    sh::circle(cr, l.x + l.w / 2, l.y + l.h * 0.64, l.w * 0.1);
    cairo_rectangle(cr, l.x + l.w * 0.46, l.y + l.h * 0.64, l.w * 0.08, l.h * 0.18);
    p.detail(ink);
}

// Draws an arc and sets a triangle on its end. The start and end angles here and the angle a below
// belong together: changing one alone would separate the head from the line.
void turn_arrow_glyph(Pen& p, Rect r, Colour c, bool backwards) {
    cairo_t* cr = p.cr();
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = std::fmin(r.w, r.h) * 0.34;
    const double t = rad * 0.32;
    cairo_new_sub_path(cr);
    if (backwards)
        cairo_arc_negative(cr, cx, cy, rad, -M_PI * 0.35, M_PI * 1.15);
    else
        cairo_arc(cr, cx, cy, rad, M_PI * 1.35, M_PI * 2.85);
    p.line(c, t);
    // The arrow head at the end of the arc.
    const double a = backwards ? M_PI * 1.15 : M_PI * 2.85;
    const double hx = cx + rad * std::cos(a), hy = cy + rad * std::sin(a);
    // The tangent at the end of the arc, pointing the way the arc was drawn; running backwards
    // turns its sign. Together with the outward normal it gives the head's tip, 1.6 strokes ahead,
    // and its base, 1.4 strokes to either side.
    const double tx = -std::sin(a) * (backwards ? -1 : 1), ty = std::cos(a) * (backwards ? -1 : 1);
    const double nx = std::cos(a), ny = std::sin(a);
    cairo_move_to(cr, hx + tx * t * 1.6, hy + ty * t * 1.6);
    cairo_line_to(cr, hx + nx * t * 1.4, hy + ny * t * 1.4);
    cairo_line_to(cr, hx - nx * t * 1.4, hy - ny * t * 1.4);
    cairo_close_path(cr);
    p.plain(c);
}

// The page is painted first, then the header band in the classic look, then twelve day fields in
// three rows of four.
void calendar_glyph(Pen& p, Rect r, bool first_column) {
    cairo_t* cr = p.cr();
    const Rect c = fit(r, 1.0, 0.04);
    solid(
        p, [&] { sh::rounded(cr, c.x, c.y + c.h * 0.08, c.w, c.h * 0.92, c.w * 0.1); }, white);
    sh::rounded(cr, c.x, c.y + c.h * 0.08, c.w, c.h * 0.24, c.w * 0.1);
    // A band in white on a white page would not show, so the flat look leaves it out. The path has
    // to be dropped, or it would be cut out together with the first day field.
    if (p.flat())
        cairo_new_path(cr);
    else
        p.plain(red);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            const double x = c.x + c.w * (0.12 + col * 0.2), y = c.y + c.h * (0.42 + row * 0.18);
            sh::rounded(cr, x, y, c.w * 0.14, c.h * 0.12, c.w * 0.02);
            // The marked column differs only in colour. In the flat look every field is a hole, so
            // both forms of the calendar look the same.
            if (first_column && col == 0)
                p.detail(red);
            else
                p.detail(rgb(200, 200, 205));
        }
}

// A full ring with its right half filled. The arc goes from the top to the bottom over the right
// side, and closing the path adds the straight edge through the centre.
void half_moon_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = std::fmin(r.w, r.h) * 0.44;
    sh::circle(cr, cx, cy, rad);
    p.line(purple, rad * 0.16);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, rad, -M_PI / 2, M_PI / 2);
    cairo_close_path(cr);
    p.body(purple);
}

// The ruler is drawn lying along the x axis around the origin and turned to the rising diagonal. L
// and W are its length and width before the turn.
void ruler_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    cairo_save(cr);
    cairo_translate(cr, r.x + r.w / 2, r.y + r.h / 2);
    cairo_rotate(cr, -M_PI / 4);
    const double L = r.w * 1.2, W = r.w * 0.34;
    solid(
        p, [&] { sh::rounded(cr, -L / 2, -W / 2, L, W, W * 0.12); }, yellow);
    for (int i = 1; i < 8; ++i) {
        const double x = -L / 2 + L * i / 8;
        cairo_move_to(cr, x, -W / 2);
        // The marks start at the upper long edge; the even ones reach half across the ruler and
        // the odd ones 30%. The loop leaves out 0 and 8, which would fall on the ends.
        cairo_line_to(cr, x, -W / 2 + W * (i % 2 ? 0.3 : 0.5));
    }
    p.detail_line(ink, W * 0.08);
    cairo_restore(cr);
}

void palette_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = std::fmin(r.w, r.h) * 0.46;
    auto board = [&] {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, rad, 0, 2 * M_PI);
        cairo_close_path(cr);
    };
    solid(p, board, rgb(225, 190, 140));
    // The thumb hole and the paint blobs.
    sh::circle(cr, cx + rad * 0.35, cy + rad * 0.42, rad * 0.16);
    p.detail(white);
    const Colour paints[] = {red, yellow, green, blue};
    for (int i = 0; i < 4; ++i) {
        // The four blobs sit from 0.95 pi to 1.91 pi, which is the upper half of the board because
        // y points down. The thumb hole has the lower right to itself.
        const double a = M_PI * (0.95 + i * 0.32);
        sh::circle(cr, cx + rad * 0.58 * std::cos(a), cy + rad * 0.58 * std::sin(a), rad * 0.15);
        p.detail(paints[i]);
    }
}

// The dot and the stem form one path and are cut or painted together as a detail of the disc.
void info_glyph(Pen& p, Rect r, Colour c) {
    cairo_t* cr = p.cr();
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = std::fmin(r.w, r.h) * 0.46;
    solid(
        p, [&] { sh::circle(cr, cx, cy, rad); }, c);
    sh::circle(cr, cx, cy - rad * 0.45, rad * 0.13);
    sh::rounded(cr, cx - rad * 0.11, cy - rad * 0.2, rad * 0.22, rad * 0.68, rad * 0.06);
    p.detail(white);
}

void thumb_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const Rect t = fit(r, 1.0, 0.06);
    auto hand = [&] {
        sh::rounded(cr, t.x, t.y + t.h * 0.42, t.w * 0.22, t.h * 0.58, t.w * 0.05);
        cairo_new_sub_path(cr);
        cairo_move_to(cr, t.x + t.w * 0.28, t.y + t.h * 0.44);
        cairo_line_to(cr, t.x + t.w * 0.46, t.y + t.h * 0.04);
        cairo_curve_to(cr, t.x + t.w * 0.58, t.y, t.x + t.w * 0.64, t.y + t.h * 0.1, t.x + t.w * 0.6,
                       t.y + t.h * 0.36);
        cairo_line_to(cr, t.x + t.w * 0.92, t.y + t.h * 0.36);
        cairo_curve_to(cr, t.x + t.w, t.y + t.h * 0.38, t.x + t.w, t.y + t.h * 0.48, t.x + t.w * 0.96,
                       t.y + t.h * 0.52);
        cairo_line_to(cr, t.x + t.w * 0.86, t.y + t.h * 0.96);
        cairo_curve_to(cr, t.x + t.w * 0.84, t.y + t.h, t.x + t.w * 0.8, t.y + t.h, t.x + t.w * 0.76,
                       t.y + t.h);
        cairo_line_to(cr, t.x + t.w * 0.28, t.y + t.h);
        cairo_close_path(cr);
    };
    // Untinted in the flat look as well: its own blue.
    if (p.flat()) {
        // The pen would paint this white, so the flat look sets the colour directly. For the same
        // reason the tone has no effect in this branch.
        hand();
        cairo_set_source_rgba(cr, flat::blue.r, flat::blue.g, flat::blue.b, 1);
        cairo_fill(cr);
    } else {
        solid(p, hand, blue);
    }
}

void mortarboard_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const double cx = r.x + r.w / 2;
    // The cap is a flat diamond over the head part. It is kept as a callback because it is needed
    // three times: once for the gap and twice in solid().
    auto cap = [&] {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, cx, r.y + r.h * 0.12);
        cairo_line_to(cr, r.x + r.w, r.y + r.h * 0.38);
        cairo_line_to(cr, cx, r.y + r.h * 0.62);
        cairo_line_to(cr, r.x, r.y + r.h * 0.38);
        cairo_close_path(cr);
    };
    solid(
        p, [&] { sh::rounded(cr, cx - r.w * 0.28, r.y + r.h * 0.4, r.w * 0.56, r.h * 0.38, r.w * 0.12); },
        rgb(50, 60, 90));
    // Both parts have the same colour, so the gap between them is what makes the board readable as
    // a separate shape.
    cap();
    p.gap(r.w * 0.025);
    solid(p, cap, rgb(50, 60, 90));
    cairo_move_to(cr, r.x + r.w * 0.86, r.y + r.h * 0.42);
    cairo_line_to(cr, r.x + r.w * 0.86, r.y + r.h * 0.78);
    p.line(yellow, r.w * 0.05);
}

void share_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    // A bar chart behind a mask: statistics shared without a name.
    for (int i = 0; i < 3; ++i) {
        // The bars grow from 35% to 55% and 75% of the height and stand on the lower edge, with
        // the last one in green.
        const double h = r.h * (0.35 + 0.2 * i);
        sh::rounded(cr, r.x + r.w * (0.08 + i * 0.3), r.y + r.h - h, r.w * 0.22, h, r.w * 0.04);
        p.body(i == 2 ? green : sky);
    }
    const Rect m{r.x + r.w * 0.2, r.y + r.h * 0.05, r.w * 0.6, r.h * 0.3};
    auto mask = [&] { sh::ellipse(cr, m.x + m.w / 2, m.y + m.h / 2, m.w / 2, m.h / 2); };
    // The mask overlaps the tallest bar, so its place is cleared first; the eyes are cut only
    // after it is painted.
    mask();
    p.gap(r.w * 0.03);
    solid(p, mask, dark);
    sh::ellipse(cr, m.x + m.w * 0.3, m.y + m.h * 0.5, m.w * 0.11, m.h * 0.18);
    sh::ellipse(cr, m.x + m.w * 0.7, m.y + m.h * 0.5, m.w * 0.11, m.h * 0.18);
    p.detail(white);
}

// Draws the track and then the knob at one of its ends. A hollow track is only an outline, which
// leaves its inside transparent.
void toggle_glyph(Pen& p, Rect r, bool on, bool hollow = false) {
    cairo_t* cr = p.cr();
    const Rect t = fit(r, 1.7, 0.04);
    const double rad = t.h / 2;
    auto track = [&] { sh::rounded(cr, t.x, t.y, t.w, t.h, rad); };
    if (hollow) {
        track();
        p.line(grey, t.h * 0.1);
    } else {
        solid(p, track, on ? green : rgb(190, 190, 195));
    }
    // The knob's centre lies one track radius from the end, so the knob and the rounded end share
    // the same centre.
    const double kx = on ? t.x + t.w - rad : t.x + rad;
    if (p.flat()) {
        // The knob is a hole with a white dot: readable in any tint.
        sh::circle(cr, kx, t.y + rad, rad * 0.8);
        p.detail(white);
        // In the flat look the state also shows in the knob: switched on it stays an empty hole,
        // switched off or hollow it gets the dot.
        if (hollow || !on) {
            sh::circle(cr, kx, t.y + rad, rad * 0.55);
            p.plain(white);
        }
    } else {
        auto knob = [&] { sh::circle(cr, kx, t.y + rad, rad * 0.82); };
        solid(p, knob, white);
    }
}

// The colours are set directly and not through the flat paint of the pen, so a ticked box keeps
// its own colour in both looks.
void checkbox_glyph(Pen& p, Rect r, bool ticked, Colour c) {
    cairo_t* cr = p.cr();
    const Rect b = fit(r, 1.0, 0.08);
    if (ticked) {
        auto square = [&] { sh::rounded(cr, b.x, b.y, b.w, b.h, b.w * 0.2); };
        if (p.flat()) {
            square();
            cairo_set_source_rgba(cr, c.r, c.g, c.b, 1);
            cairo_fill(cr);
        } else {
            solid(p, square, c);
        }
        // The tick is painted white in both looks instead of being cut out, so it stays white on
        // any background.
        cairo_move_to(cr, b.x + b.w * 0.24, b.y + b.h * 0.52);
        cairo_line_to(cr, b.x + b.w * 0.43, b.y + b.h * 0.7);
        cairo_line_to(cr, b.x + b.w * 0.78, b.y + b.h * 0.3);
        cairo_set_line_width(cr, b.w * 0.12);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_stroke(cr);
    } else {
        // The outline is centred on its path. An inset of 4% with a line of 8% puts its outer edge
        // exactly on the edge of b, so ticked and empty boxes have the same size.
        sh::rounded(cr, b.x + b.w * 0.04, b.y + b.h * 0.04, b.w * 0.92, b.h * 0.92, b.w * 0.2);
        cairo_set_line_width(cr, b.w * 0.08);
        const Colour e = p.flat() ? flat::darkest_grey : grey;
        cairo_set_source_rgba(cr, e.r, e.g, e.b, 1);
        cairo_stroke(cr);
    }
}

// The round form is a disc with the cross as a detail. The other form has no disc to cut into, so
// the cross itself is painted with line(), with longer arms.
void cross_glyph(Pen& p, Rect r, Colour c, bool round) {
    cairo_t* cr = p.cr();
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = std::fmin(r.w, r.h) * 0.45;
    if (round) {
        solid(
            p, [&] { sh::circle(cr, cx, cy, rad); }, c);
        cairo_move_to(cr, cx - rad * 0.4, cy - rad * 0.4);
        cairo_line_to(cr, cx + rad * 0.4, cy + rad * 0.4);
        cairo_move_to(cr, cx + rad * 0.4, cy - rad * 0.4);
        cairo_line_to(cr, cx - rad * 0.4, cy + rad * 0.4);
        p.detail_line(white, rad * 0.2);
    } else {
        cairo_move_to(cr, cx - rad * 0.7, cy - rad * 0.7);
        cairo_line_to(cr, cx + rad * 0.7, cy + rad * 0.7);
        cairo_move_to(cr, cx + rad * 0.7, cy - rad * 0.7);
        cairo_line_to(cr, cx - rad * 0.7, cy + rad * 0.7);
        p.line(c, rad * 0.24);
    }
}

// A magnifying glass: a ring with a clear lens and a handle to the lower right.
void search_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    // Everything is measured from the upper left corner with the smaller side, so in a rectangle
    // that is not square the glass would stand at the left or top.
    const double s = std::fmin(r.w, r.h);
    const double cx = r.x + s * 0.42, cy = r.y + s * 0.42, rad = s * 0.3;
    cairo_new_path(cr);
    cairo_move_to(cr, cx + rad * 0.9, cy + rad * 0.9);
    cairo_line_to(cr, r.x + s * 0.9, r.y + s * 0.9);
    p.line(classic::dark, s * 0.13);
    // The arc has to start on an empty path, otherwise cairo would join it to the current point
    // with a straight line.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, rad, 0, 2 * M_PI);
    p.line(classic::grey, s * 0.1);
}

// The horizontal stroke serves both signs and the vertical one is added for the plus. A single
// stroke call paints them, so the crossing is even.
void plus_minus_glyph(Pen& p, Rect r, bool plus, Colour c) {
    cairo_t* cr = p.cr();
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = std::fmin(r.w, r.h) * 0.45;
    solid(
        p, [&] { sh::circle(cr, cx, cy, rad); }, c);
    cairo_move_to(cr, cx - rad * 0.5, cy);
    cairo_line_to(cr, cx + rad * 0.5, cy);
    if (plus) {
        cairo_move_to(cr, cx, cy - rad * 0.5);
        cairo_line_to(cr, cx, cy + rad * 0.5);
    }
    p.detail_line(white, rad * 0.22);
}

// Draws the pencil lying with its tip to the left around the origin; the turn by 45 degrees moves
// the tip to the lower left.
void pencil_glyph(Pen& p, Rect r) {
    cairo_t* cr = p.cr();
    const Rect b = fit(r, 1.0, 0.04);
    cairo_save(cr);
    cairo_translate(cr, b.x + b.w / 2, b.y + b.h / 2);
    cairo_rotate(cr, -M_PI / 4);
    const double L = b.w * 1.15, W = b.w * 0.26;
    auto body = [&] {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, -L / 2, 0);
        // The sharpened part is 1.1 times the pencil's width long. The first line across the body
        // uses the same x, so both must change together.
        cairo_line_to(cr, -L / 2 + W * 1.1, -W / 2);
        cairo_line_to(cr, L / 2 - W * 0.2, -W / 2);
        cairo_arc(cr, L / 2 - W * 0.2, 0, W / 2, -M_PI / 2, M_PI / 2);
        cairo_line_to(cr, -L / 2 + W * 1.1, W / 2);
        cairo_close_path(cr);
    };
    solid(p, body, yellow);
    // The tip and the band before the eraser.
    cairo_move_to(cr, -L / 2 + W * 1.1, -W / 2);
    cairo_line_to(cr, -L / 2 + W * 1.1, W / 2);
    p.detail_line(rgb(200, 150, 100), W * 0.14);
    cairo_move_to(cr, L / 2 - W * 0.9, -W / 2);
    cairo_line_to(cr, L / 2 - W * 0.9, W / 2);
    p.detail_line(rgb(200, 90, 110), W * 0.18);
    cairo_restore(cr);
}

// The lid with its handle ends at 20% of the height and the can starts at 26%, so a clear strip
// separates them in both looks without cutting a gap.
void trash_glyph(Pen& p, Rect r, Colour c) {
    cairo_t* cr = p.cr();
    const Rect t = fit(r, 0.8, 0.04);
    sh::rounded(cr, t.x, t.y + t.h * 0.1, t.w, t.h * 0.1, t.h * 0.03);
    sh::rounded(cr, t.x + t.w * 0.35, t.y, t.w * 0.3, t.h * 0.14, t.h * 0.03);
    p.body(c);
    auto can = [&] {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, t.x + t.w * 0.08, t.y + t.h * 0.26);
        cairo_line_to(cr, t.x + t.w * 0.92, t.y + t.h * 0.26);
        cairo_line_to(cr, t.x + t.w * 0.84, t.y + t.h);
        cairo_line_to(cr, t.x + t.w * 0.16, t.y + t.h);
        cairo_close_path(cr);
    };
    solid(p, can, c);
    for (int i = 0; i < 3; ++i) {
        const double x = t.x + t.w * (0.33 + i * 0.17);
        cairo_move_to(cr, x, t.y + t.h * 0.38);
        cairo_line_to(cr, x, t.y + t.h * 0.88);
    }
    // The grooves are a darker shade of the given colour, so they remain visible on any colour the
    // button asks for.
    p.detail_line(darker(c, 0.4), t.w * 0.07);
}

// Two forms pointing left: a bare chevron, or an arrow with a shaft. Each has its own ratio and
// margin, so they do not fill r equally.
void arrow_glyph(Pen& p, Rect r, Colour c, bool flat_chevron) {
    cairo_t* cr = p.cr();
    if (flat_chevron) {
        const Rect a = fit(r, 0.9, 0.04);
        solid(
            p, [&] { sh::chevron_left(cr, a.x, a.y, a.w, a.h, a.w * 0.34); }, c);
        return;
    }
    // A solid arrow pointing left.
    const Rect a = fit(r, 1.2, 0.06);
    auto arrow = [&] {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, a.x, a.y + a.h / 2);
        cairo_line_to(cr, a.x + a.w * 0.5, a.y);
        // The head takes the left half of the width and the full height; the shaft is the middle
        // 44% of the height, from 28% to 72%.
        cairo_line_to(cr, a.x + a.w * 0.5, a.y + a.h * 0.28);
        cairo_line_to(cr, a.x + a.w, a.y + a.h * 0.28);
        cairo_line_to(cr, a.x + a.w, a.y + a.h * 0.72);
        cairo_line_to(cr, a.x + a.w * 0.5, a.y + a.h * 0.72);
        cairo_line_to(cr, a.x + a.w * 0.5, a.y + a.h);
        cairo_close_path(cr);
    };
    solid(p, arrow, c);
}

void cloud_arrow_glyph(Pen& p, Rect r, bool up, Colour c) {
    cairo_t* cr = p.cr();
    const Rect cl = fit(r, 1.4, 0.04);
    solid(
        p, [&] { sh::cloud(cr, cl.x, cl.y, cl.w, cl.h); }, c);
    const Rect a{cl.x + cl.w * 0.38, cl.y + cl.h * 0.42, cl.w * 0.24, cl.h * 0.5};
    cairo_save(cr);
    if (!up) {
        // Flips the arrow within its own rectangle, since y becomes 2 * a.y + a.h - y. With a.y 40
        // and a.h 20, the top at 40 goes to 60 and the bottom at 60 to 40.
        cairo_translate(cr, 0, a.y * 2 + a.h);
        cairo_scale(cr, 1, -1);
    }
    sh::arrow_up(cr, a.x, a.y, a.w, a.h);
    // The path keeps its flipped form after the restore, and the fill runs with the ordinary scale
    // again.
    cairo_restore(cr);
    p.detail(white);
}

// The screen is cut out of the phone and the arrow painted into it with plain(), so it shows as
// white in the hole of the flat look. The arrow is flipped to point down in the same way as in
// cloud_arrow_glyph().
void phone_arrow_glyph(Pen& p, Rect r, Colour c) {
    cairo_t* cr = p.cr();
    const Rect ph = fit(r, 0.56, 0.04);
    solid(
        p, [&] { sh::rounded(cr, ph.x, ph.y, ph.w, ph.h, ph.w * 0.16); }, rgb(70, 75, 90));
    sh::rounded(cr, ph.x + ph.w * 0.1, ph.y + ph.h * 0.1, ph.w * 0.8, ph.h * 0.74, ph.w * 0.05);
    p.detail(sky);
    const Rect a{ph.x + ph.w * 0.3, ph.y + ph.h * 0.22, ph.w * 0.4, ph.h * 0.5};
    cairo_save(cr);
    cairo_translate(cr, 0, a.y * 2 + a.h);
    cairo_scale(cr, 1, -1);
    sh::arrow_up(cr, a.x, a.y, a.w, a.h);
    cairo_restore(cr);
    p.plain(c);
}

// A button plate of the classic look: a rounded gradient bar.
void plate(Pen& p, Rect r, Colour c) {
    solid(
        p, [&] { shape::rounded(p.cr(), r.x, r.y, r.w, r.h, r.h * 0.3); }, c);
}

// The partner symbol: a bell with a tick, in a circle.
void partner_symbol(Pen& p, Rect r, Colour ring, Colour mark) {
    cairo_t* cr = p.cr();
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = std::fmin(r.w, r.h) * 0.46;
    // Disc and bell take the colours given by the caller directly. The pen's look and tone play no
    // part, so the symbol is the same in all of them.
    sh::circle(cr, cx, cy, rad);
    cairo_set_source_rgba(cr, ring.r, ring.g, ring.b, ring.a);
    cairo_fill(cr);
    sh::bell(cr, cx - rad * 0.5, cy - rad * 0.55, rad, rad * 1.05);
    cairo_set_source_rgba(cr, mark.r, mark.g, mark.b, mark.a);
    cairo_fill(cr);
}

// ---- The table ----------------------------------------------------------

using Draw = std::function<void(Pen&, Box, const Job&)>;

// Reads the parts of the heart from the file name. The words may stand in any order:
// "action_heart_multi_prot_o" and a name with "prot_multi" both set multi and prot.
HeartKind heart_kind(const std::string& name) {
    HeartKind k;
    k.multi = name.find("multi") != std::string::npos;
    k.prot = name.find("prot") != std::string::npos;
    // Only an ending of "_o" counts. The size is tested first because the subtraction would wrap
    // around for a shorter name.
    k.orgasm = name.size() > 2 && name.compare(name.size() - 2, 2, "_o") == 0;
    return k;
}

bool is_flat(const Job& j) {
    return j.look == Look::Flat;
}

// The table is built once, at the first call, and stays unchanged until the program ends, so the
// reference returned remains valid.
const std::map<std::string, Draw>& table() {
    static const std::map<std::string, Draw> t = [] {
        std::map<std::string, Draw> m;
        // Wraps a drawing function that takes a rectangle: the box is fitted to the given ratio
        // and margin first. Many glyphs fit once more inside, so both margins add up.
        auto glyph = [](auto fn, double aspect = 1.0, double margin = 0.04) {
            return Draw(
                [fn, aspect, margin](Pen& p, Box b, const Job&) { fn(p, fit(whole(b), aspect, margin)); });
        };
        for (const char* n :
             {"action_heart", "action_heart_o", "action_heart_multi", "action_heart_multi_o",
              "action_heart_prot", "action_heart_prot_o", "action_heart_prot_multi",
              "action_heart_multi_prot_o", "sex", "sex_multi", "sex_prot", "sex_prot_multi"}) {
            const std::string name = n;
            // The name is copied into the entry, because the string of the loop is gone long
            // before the picture is drawn.
            m[name] = [name](Pen& p, Box b, const Job&) {
                heart_glyph(p, fit(whole(b), 1.13, 0.03), heart_kind(name));
            };
        }
        m["bloodflow"] = glyph([](Pen& p, Rect r) { drop_glyph(p, fit(r, 0.78, 0)); }, 0.9, 0.02);
        // The only difference between the looks here is the mark: the flat picture is a plain
        // drop, the classic one carries the triangle.
        m["startperiod"] = [](Pen& p, Box b, const Job& j) {
            if (is_flat(j))
                drop_glyph(p, fit(whole(b), 0.78, 0.04));
            else
                period_mark_glyph(p, fit(whole(b), 1.0), true);
        };
        m["endperiod"] = glyph([](Pen& p, Rect r) { period_mark_glyph(p, r, false); });
        m["pill"] = glyph(pill_glyph);
        m["temp"] = glyph(thermometer_glyph, 0.54, 0.02);
        m["weight"] = glyph(scale_glyph, 0.84, 0.02);
        m["note"] = glyph(note_glyph, 0.78, 0.02);
        m["photo"] = glyph(photo_glyph, 1.06, 0.02);
        // Copies the finished entry. The source has to be assigned above this line, since m[...]
        // would otherwise create an empty function and calling that throws.
        m["photo_on"] = m["photo"];
        m["pcamera"] = glyph(camera_glyph);
        m["plibrary"] = glyph(library_glyph);
        m["mood_red"] = glyph([](Pen& p, Rect r) { face_glyph(p, r, Mood::Bad); }, 1, 0.02);
        m["mood_yellow"] = glyph([](Pen& p, Rect r) { face_glyph(p, r, Mood::Casual); }, 1, 0.02);
        m["mood_green"] = glyph([](Pen& p, Rect r) { face_glyph(p, r, Mood::Great); }, 1, 0.02);
        m["mood"] = m["mood_green"];
        m["day_ovulation"] = glyph([](Pen& p, Rect r) { egg_glyph(p, r, Ovulation::Egg); }, 0.625, 0.02);
        m["day_ovulation_hf"] = glyph([](Pen& p, Rect r) { egg_glyph(p, r, Ovulation::HighlyFertile); });
        m["day_ovulation_neg"] = glyph([](Pen& p, Rect r) { egg_glyph(p, r, Ovulation::Negative); }, 0.625);
        m["p_test"] = glyph([](Pen& p, Rect r) { test_glyph(p, r, TestResult::Positive); });
        m["ptest_negative"] = glyph([](Pen& p, Rect r) { test_glyph(p, r, TestResult::Negative); });
        m["ptest_positive"] = glyph([](Pen& p, Rect r) { test_glyph(p, r, TestResult::Positive); });
        m["ptest_none"] = glyph([](Pen& p, Rect r) { test_glyph(p, r, TestResult::None); });
        m["cervix_icon"] = glyph(cervix_glyph, 1.2, 0.02);
        m["day_cervix_on"] = m["cervix_icon"];
        m["day_cervix"] = m["cervix_icon"];
        m["mucus"] = glyph(mucus_glyph, 0.85, 0.02);
        // These entries take the whole box instead of a fitted square, so the bolts can spread
        // over a wide picture.
        m["symptoms_icon"] = [](Pen& p, Box b, const Job&) { bolts_glyph(p, b, 1); };
        m["symptoms_icon_x2"] = [](Pen& p, Box b, const Job&) { bolts_glyph(p, b, 2); };
        m["symptoms_icon_x3"] = [](Pen& p, Box b, const Job&) { bolts_glyph(p, b, 3); };
        m["symptoms2"] = glyph([](Pen& p, Rect r) { bolt_glyph(p, r); });
        m["list_pref_symptoms"] = m["symptoms2"];
        m["list_pref_symptoms_on"] = m["symptoms2"];
        // Creates symptoms_c0 to symptoms_c3. The level is captured by value because the loop
        // variable does not outlive the loop.
        for (int level = 0; level < 4; ++level)
            m["symptoms_c" + std::to_string(level)] =
                glyph([level](Pen& p, Rect r) { symptom_level_glyph(p, r, level); });
        m["dot"] = [](Pen& p, Box b, const Job&) {
            shape::circle(p.cr(), b.cx(), b.cy(), b.small() * 0.4);
            p.body(classic::white);
        };
        m["nuvaring_in"] = [](Pen& p, Box b, const Job& j) {
            // The flat picture shows the ring without an arrow, so it looks like list_nuvaring
            // apart from the margin.
            ring_glyph(p, fit(whole(b), 1, 0.02), is_flat(j) ? Ring::Plain : Ring::In);
        };
        m["nuvaring_out"] = glyph([](Pen& p, Rect r) { ring_glyph(p, r, Ring::Out); }, 1, 0.02);
        m["list_nuvaring"] = glyph([](Pen& p, Rect r) { ring_glyph(p, r, Ring::Plain); });
        m["male"] = [](Pen& p, Box b, const Job&) { gender_glyph(p, fit(whole(b), 1, 0.02), true); };
        m["female"] = [](Pen& p, Box b, const Job&) { gender_glyph(p, fit(whole(b), 0.7, 0.02), false); };
        m["day_babymode"] = glyph([](Pen& p, Rect r) { pram_glyph(p, r, purple); });
        m["day_babymodewhite"] = m["day_babymode"];
        m["day_babymodered"] = glyph([](Pen& p, Rect r) { pram_glyph(p, r, red); });
        m["day_babymodegreen"] = glyph([](Pen& p, Rect r) { pram_glyph(p, r, green); });
        m["day_babymodeblack2"] = glyph([](Pen& p, Rect r) { pram_glyph(p, r, dark); });
        // Settings rows.
        m["list_pref_usermanagement"] = glyph([](Pen& p, Rect r) { people_glyph(p, r, 2); });
        m["list_pref_onoff"] = glyph([](Pen& p, Rect r) { toggle_glyph(p, r, true); });
        m["switch_off_hollow"] = glyph([](Pen& p, Rect r) { toggle_glyph(p, r, false, true); });
        m["list_worldcube"] = glyph(globe_glyph);
        m["list_pref_feedback"] = glyph([](Pen& p, Rect r) {
            solid(
                p, [&] { shape::bubble(p.cr(), r.x, r.y, r.w, r.h); }, sky);
            for (int i = 0; i < 3; ++i)
                shape::circle(p.cr(), r.x + r.w * (0.3 + i * 0.2), r.y + r.h * 0.4, r.w * 0.06);
            p.detail(classic::white);
        });
        m["list_facebook"] = glyph(thumb_glyph);
        m["list_pref_badge_des"] = glyph([](Pen& p, Rect r) {
            // The bell leaves 15% free on the right and 10% at the top, where the round badge then
            // overlaps its edge.
            bell_glyph(p, {r.x, r.y + r.h * 0.1, r.w * 0.85, r.h * 0.9}, yellow);
            const double rad = r.w * 0.2;
            badge(
                p, [&] { shape::circle(p.cr(), r.x + r.w - rad, r.y + rad, rad); }, classic::red, r.w * 0.04);
        });
        m["list_pref_cyclelength"] =
            glyph([](Pen& p, Rect r) { turn_arrow_glyph(p, r, classic::red, false); });
        m["list_pref_periodlength"] = glyph([](Pen& p, Rect r) {
            calendar_glyph(p, r, false);
            const Rect d{r.x + r.w * 0.52, r.y + r.h * 0.4, r.w * 0.44, r.h * 0.58};
            // The drop needs its path twice: first for the gap that separates it from the
            // calendar, then inside solid() for the paint.
            shape::drop(p.cr(), d.x, d.y, d.w, d.h);
            p.gap(r.w * 0.04);
            solid(
                p, [&] { shape::drop(p.cr(), d.x, d.y, d.w, d.h); }, classic::red);
        });
        m["list_pref_lutiallength"] = glyph(half_moon_glyph);
        m["list_pref_backup"] = glyph([](Pen& p, Rect r) { cloud_arrow_glyph(p, r, true, sky); });
        m["list_pref_startdayweek"] = glyph([](Pen& p, Rect r) { calendar_glyph(p, r, true); });
        m["list_pref_measures"] = glyph(ruler_glyph);
        m["list_pref_colors"] = glyph(palette_glyph);
        m["list_pref_password"] = glyph(padlock_glyph);
        m["list_pref_reset"] = glyph([](Pen& p, Rect r) { turn_arrow_glyph(p, r, classic::orange, true); });
        m["reset"] = m["list_pref_reset"];
        m["list_pref_about"] = glyph([](Pen& p, Rect r) { info_glyph(p, r, classic::blue); });
        m["list_pref_voteapp"] = glyph([](Pen& p, Rect r) { star_glyph(p, r, classic::yellow); });
        m["list_shareanonym"] = glyph(share_glyph);
        m["list_cambridge"] = glyph(mortarboard_glyph);
        // The calendar's button bar.
        m["preferences"] = glyph([](Pen& p, Rect r) { gear_glyph(p, r, classic::grey); }, 1, 0.06);
        m["stats"] = glyph(chart_glyph, 1.27, 0.06);
        m["listview"] = glyph(list_glyph, 1.4, 0.08);
        m["partneremail2"] = glyph([](Pen& p, Rect r) { envelope_glyph(p, r, true); }, 1.55, 0.04);
        m["envelope"] = glyph([](Pen& p, Rect r) { envelope_glyph(p, r, false); }, 1.55, 0.04);
        m["reminders_icon_main_screen_small"] =
            glyph([](Pen& p, Rect r) { bell_glyph(p, r, classic::yellow); }, 0.9, 0.04);
        m["button_gift"] = glyph(
            [](Pen& p, Rect r) {
                solid(
                    p, [&] { shape::gift(p.cr(), r.x, r.y, r.w, r.h); }, classic::red);
                // The ribbon is a detail, so in the flat look it splits the parcel below the lid
                // with a transparent strip.
                cairo_rectangle(p.cr(), r.x + r.w * 0.44, r.y + r.h * 0.28, r.w * 0.12, r.h * 0.72);
                p.detail(classic::yellow);
            },
            1.0, 0.06);
        m["button_news"] = glyph(
            [](Pen& p, Rect r) {
                solid(
                    p, [&] { shape::rounded(p.cr(), r.x, r.y, r.w, r.h, r.w * 0.08); }, classic::white);
                shape::rounded(p.cr(), r.x + r.w * 0.12, r.y + r.h * 0.14, r.w * 0.34, r.h * 0.34,
                               r.w * 0.03);
                p.detail(classic::sky);
                // The first four lines stand beside the picture and the next three run below it
                // over the full width. All seven are collected and stroked together.
                for (int i = 0; i < 4; ++i) {
                    const double y = r.y + r.h * (0.2 + i * 0.11);
                    cairo_move_to(p.cr(), r.x + r.w * 0.56, y);
                    cairo_line_to(p.cr(), r.x + r.w * 0.88, y);
                }
                for (int i = 0; i < 3; ++i) {
                    const double y = r.y + r.h * (0.62 + i * 0.11);
                    cairo_move_to(p.cr(), r.x + r.w * 0.12, y);
                    cairo_line_to(p.cr(), r.x + r.w * 0.88, y);
                }
                p.detail_line(classic::grey, r.h * 0.05);
            },
            1.1, 0.08);
        m["community"] = [](Pen& p, Box b, const Job&) {
            // People and a speech bubble across the whole box: the calendar
            // sets the counter badge on the picture's right edge, so the
            // drawing reaches it in the wide box of the flat look too.
            const Rect box = whole(b);
            // The ratio follows the box but never falls below 2.4. A box of 100 by 25 gives 4 and
            // a drawing of 92 by 23; a box of 100 by 50 uses 2.4 and gives 96 by 40.
            const Rect r = fit(box, std::fmax(2.4, box.w / std::fmax(1.0, box.h)), 0.04);
            const Rect left{r.x, r.y + r.h * 0.12, r.h * 1.35, r.h * 0.88};
            people_glyph(p, left, 3);
            // The bubble takes whatever width the people leave. They and the space use 1.43 times
            // the height, so the minimum ratio of 2.4 always leaves it almost one height. In the
            // 96 by 40 case it is 38.8 wide.
            const Rect bub{left.x + left.w + r.h * 0.08, r.y, r.w - left.w - r.h * 0.08, r.h * 0.72};
            auto bubble = [&] { shape::bubble(p.cr(), bub.x, bub.y, bub.w, bub.h); };
            solid(p, bubble, classic::yellow);
            for (int i = 0; i < 3; ++i)
                shape::circle(p.cr(), bub.x + bub.w * (0.3 + i * 0.2), bub.y + bub.h * 0.4, bub.h * 0.08);
            p.detail(classic::dark);
        };
        m["communitybutton_only"] = m["community"];
        // Controls.
        m["cal_arrow"] = [](Pen& p, Box b, const Job&) {
            arrow_glyph(p, fit(whole(b), 0.9, 0.04), classic::red, true);
        };
        m["redarrow"] = glyph([](Pen& p, Rect r) { arrow_glyph(p, r, classic::red, false); }, 1.2);
        m["trash"] = glyph([](Pen& p, Rect r) { trash_glyph(p, r, classic::grey); }, 0.8, 0.02);
        m["edit_icon"] = glyph(pencil_glyph);
        m["rename_btn"] = glyph(pencil_glyph);
        // The classic look gets a disc with a cross on it, the flat look the bare cross.
        m["closebtn"] = [](Pen& p, Box b, const Job& j) {
            cross_glyph(p, fit(whole(b), 1, 0.04), classic::red, !is_flat(j));
        };
        m["search"] = glyph(search_glyph);
        m["close_button_small"] = glyph([](Pen& p, Rect r) { cross_glyph(p, r, classic::dark, true); });
        m["delete_btn"] = glyph([](Pen& p, Rect r) { plus_minus_glyph(p, r, false, classic::red); });
        m["button_plus"] = glyph([](Pen& p, Rect r) { plus_minus_glyph(p, r, true, classic::green); });
        m["reminder_control_plus"] =
            glyph([](Pen& p, Rect r) { plus_minus_glyph(p, r, true, classic::blue); });
        m["reminder_control_minus"] =
            glyph([](Pen& p, Rect r) { plus_minus_glyph(p, r, false, classic::blue); });
        m["switch_on"] = glyph([](Pen& p, Rect r) { toggle_glyph(p, r, true); }, 1.7, 0.02);
        m["switch_off"] = glyph([](Pen& p, Rect r) { toggle_glyph(p, r, false); }, 1.7, 0.02);
        m["onoff_btn"] = m["switch_on"];
        // The colour is chosen here because checkbox_glyph() paints it as given, without the pen.
        m["selectb_on"] = [](Pen& p, Box b, const Job& j) {
            checkbox_glyph(p, whole(b), true, is_flat(j) ? flat::blue : classic::green);
        };
        m["selectb_on_pink"] = [](Pen& p, Box b, const Job&) {
            checkbox_glyph(p, whole(b), true, flat::pink);
        };
        m["selectb_off"] = [](Pen& p, Box b, const Job&) {
            checkbox_glyph(p, whole(b), false, classic::grey);
        };
        m["backup_tocloud"] = glyph([](Pen& p, Rect r) { cloud_arrow_glyph(p, r, true, classic::sky); });
        m["backup_tomobile"] = glyph([](Pen& p, Rect r) { phone_arrow_glyph(p, r, classic::green); });
        m["notification_icon_90"] = glyph([](Pen& p, Rect r) { bell_glyph(p, r, classic::yellow); }, 0.9);
        m["notification_icon_large"] = glyph([](Pen& p, Rect r) {
            // The bell is inset to leave the upper right corner for the badge, whose circle
            // touches the right edge of r.
            bell_glyph(p, {r.x + r.w * 0.1, r.y + r.h * 0.08, r.w * 0.8, r.h * 0.84}, classic::yellow);
            const double rad = r.w * 0.17;
            badge(
                p, [&] { shape::circle(p.cr(), r.x + r.w - rad, r.y + rad * 1.1, rad); }, classic::red,
                r.w * 0.03);
        });
        m["location_dialog_icon_normal"] = glyph(
            [](Pen& p, Rect r) {
                solid(
                    p, [&] { shape::pin(p.cr(), r.x, r.y, r.w, r.h); }, classic::white);
                shape::circle(p.cr(), r.x + r.w / 2, r.y + r.h * 0.35, r.w * 0.18);
                p.detail(classic::grey);
            },
            192.0 / 276.0, 0.02);
        m["location_dialog_icon_warning"] = [](Pen& p, Box b, const Job&) {
            const Rect r = fit(whole(b), 252.0 / 276.0, 0.02);
            // The pin keeps to the left 70% of the width. The triangle takes the right 46%, so the
            // two overlap by 16% and the badge's gap is needed between them.
            const Rect pin{r.x, r.y, r.w * 0.7, r.h};
            solid(
                p, [&] { shape::pin(p.cr(), pin.x, pin.y, pin.w, pin.h); }, classic::white);
            shape::circle(p.cr(), pin.x + pin.w / 2, pin.y + pin.h * 0.35, pin.w * 0.18);
            p.detail(classic::grey);
            // A warning triangle with an exclamation mark at the lower right.
            const double s = r.w * 0.46, x = r.x + r.w - s, y = r.y + r.h - s * 0.9;
            auto tri = [&] {
                cairo_new_sub_path(p.cr());
                cairo_move_to(p.cr(), x + s / 2, y);
                cairo_line_to(p.cr(), x + s, y + s * 0.88);
                cairo_line_to(p.cr(), x, y + s * 0.88);
                cairo_close_path(p.cr());
            };
            badge(p, tri, classic::white, r.w * 0.03);
            // The exclamation mark is cut into the triangle, so it must follow the badge; its bar
            // and dot are one path.
            shape::rounded(p.cr(), x + s * 0.45, y + s * 0.28, s * 0.1, s * 0.32, s * 0.04);
            shape::circle(p.cr(), x + s / 2, y + s * 0.72, s * 0.06);
            p.detail(classic::grey);
        };
        m["eye"] = [](Pen& p, Box b, const Job&) {
            const Rect r = fit(whole(b), 1.5, 0.04);
            cairo_t* cr = p.cr();
            auto lens = [&] {
                cairo_new_sub_path(cr);
                cairo_move_to(cr, r.x, r.y + r.h / 2);
                // The control points lie 10% above r, but the curve passes only three quarters of
                // the way towards them: its top is at 0.25 * 0.5 - 0.75 * 0.1 = 0.05 of the
                // height, still inside r.
                cairo_curve_to(cr, r.x + r.w * 0.3, r.y - r.h * 0.1, r.x + r.w * 0.7, r.y - r.h * 0.1,
                               r.x + r.w, r.y + r.h / 2);
                cairo_curve_to(cr, r.x + r.w * 0.7, r.y + r.h * 1.1, r.x + r.w * 0.3, r.y + r.h * 1.1, r.x,
                               r.y + r.h / 2);
                cairo_close_path(cr);
            };
            solid(p, lens, classic::white);
            shape::circle(cr, r.x + r.w / 2, r.y + r.h / 2, r.h * 0.32);
            p.plain(classic::blue);
            shape::circle(cr, r.x + r.w / 2, r.y + r.h / 2, r.h * 0.14);
            p.plain(classic::dark);
        };
        m["pointer"] = [](Pen& p, Box b, const Job&) {
            shape::circle(p.cr(), b.cx(), b.cy(), b.small() * 0.42);
            cairo_pattern_t* g =
                cairo_pattern_create_radial(b.cx(), b.cy(), 0, b.cx(), b.cy(), b.small() * 0.42);
            // A white core that turns pink at 60% of the radius and fades to nothing at the rim.
            // The last stop has alpha 0, so the edge of the circle stays invisible.
            cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.95);
            cairo_pattern_add_color_stop_rgba(g, 0.6, 1, 0.55, 0.65, 0.7);
            cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.3, 0.45, 0);
            cairo_set_source(p.cr(), g);
            cairo_fill(p.cr());
            // The context holds its own reference to the pattern while it is the source, so this
            // one has to be released here.
            cairo_pattern_destroy(g);
        };
        m["rowup"] = glyph([](Pen& p, Rect r) {
            solid(
                p, [&] { shape::arrow_up(p.cr(), r.x + r.w * 0.15, r.y, r.w * 0.7, r.h); }, classic::white);
        });
        m["derir_symbol_white_small"] =
            glyph([](Pen& p, Rect r) { partner_symbol(p, r, classic::white, classic::teal); });
        m["derir_symbol_black_small"] =
            glyph([](Pen& p, Rect r) { partner_symbol(p, r, classic::dark, classic::white); });
        m["derir_badge_large"] = glyph([](Pen& p, Rect r) {
            partner_symbol(p, r, classic::teal, classic::white);
            const double rad = r.w * 0.16;
            badge(
                p, [&] { shape::circle(p.cr(), r.x + r.w - rad, r.y + r.h - rad, rad); }, classic::green,
                r.w * 0.03);
        });
        // Classic title bar buttons.
        auto button = [](Colour plate_colour, Colour glyph_colour,
                         std::function<void(Pen&, Rect, Colour)> g) {
            // Everything is captured by value, since the entry is called long after button() has
            // returned. The plate is painted first and the glyph callback then draws on it.
            return Draw([=](Pen& p, Box b, const Job&) {
                const Rect r = whole(b);
                // The inset of 2 units leaves room for the outline, half of which falls outside
                // the plate's path.
                const Rect pl{r.x + 2, r.y + 2, r.w - 4, r.h - 4};
                plate(p, pl, plate_colour);
                // The glyph gets a centred square with a margin of 20% of the plate's smaller
                // side, whatever the width of the button.
                const Rect in = fit(pl, 1.0, 0.2);
                g(p, in, glyph_colour);
            });
        };
        const Colour dark_plate = rgb(60, 60, 68), light_plate = rgb(238, 238, 242);
        auto back_arrow = [](Pen& p, Rect r, Colour c) {
            const Rect a = fit(r, 0.8, 0.05);
            // These small glyphs use plain() without outline or highlight, in the colour that
            // button() passes on, so one function serves the dark and the light plate.
            shape::chevron_left(p.cr(), a.x, a.y, a.w, a.h, a.w * 0.36);
            p.plain(c);
        };
        auto calendar_back = [](Pen& p, Rect r, Colour c) {
            const Rect a = fit(r, 1.0, 0.05);
            shape::rounded(p.cr(), a.x, a.y + a.h * 0.12, a.w, a.h * 0.88, a.w * 0.12);
            p.plain(c);
            // Six day fields, three across and two down, gathered in one path and painted as
            // details of the page.
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 2; ++k)
                    cairo_rectangle(p.cr(), a.x + a.w * (0.15 + i * 0.26), a.y + a.h * (0.45 + k * 0.25),
                                    a.w * 0.18, a.h * 0.16);
            p.detail(classic::red);
        };
        auto trash_small = [](Pen& p, Rect r, Colour c) { trash_glyph(p, r, c); };
        auto mail_small = [](Pen& p, Rect r, Colour c) {
            const Rect e = fit(r, 1.4, 0.02);
            shape::envelope(p.cr(), e.x, e.y, e.w, e.h);
            p.plain(c);
            cairo_move_to(p.cr(), e.x + e.w * 0.08, e.y + e.h * 0.12);
            cairo_line_to(p.cr(), e.x + e.w / 2, e.y + e.h * 0.58);
            cairo_line_to(p.cr(), e.x + e.w * 0.92, e.y + e.h * 0.12);
            p.detail_line(classic::grey, e.h * 0.1);
        };
        auto sort_small = [](Pen& p, Rect r, Colour c) {
            for (int i = 0; i < 3; ++i) {
                cairo_move_to(p.cr(), r.x + r.w * 0.1, r.y + r.h * (0.2 + i * 0.3));
                // The lines get shorter downwards: they end at 90%, 65% and 40% of the width.
                cairo_line_to(p.cr(), r.x + r.w * (0.9 - i * 0.25), r.y + r.h * (0.2 + i * 0.3));
            }
            p.line(c, r.h * 0.14);
        };
        auto add_small = [](Pen& p, Rect r, Colour c) {
            cairo_move_to(p.cr(), r.x + r.w * 0.1, r.y + r.h / 2);
            cairo_line_to(p.cr(), r.x + r.w * 0.9, r.y + r.h / 2);
            cairo_move_to(p.cr(), r.x + r.w / 2, r.y + r.h * 0.1);
            cairo_line_to(p.cr(), r.x + r.w / 2, r.y + r.h * 0.9);
            p.line(c, r.h * 0.18);
        };
        m["backButton_back"] = button(dark_plate, classic::white, back_arrow);
        m["backButton_backwhite"] = button(light_plate, classic::red, back_arrow);
        m["backButton2"] = button(dark_plate, classic::white, calendar_back);
        m["backButton2white"] = button(light_plate, classic::dark, calendar_back);
        m["trash_btn2"] = button(dark_plate, classic::white, trash_small);
        m["trash_btn2white"] = button(light_plate, classic::dark, trash_small);
        m["mail_btn2"] = button(dark_plate, classic::white, mail_small);
        m["mail_btn2white"] = button(light_plate, classic::dark, mail_small);
        m["sort_btn"] = button(dark_plate, classic::white, sort_small);
        m["sort_btnwhite"] = button(light_plate, classic::dark, sort_small);
        m["addButton"] = button(dark_plate, classic::white, add_small);
        m["addButtonwhite"] = button(light_plate, classic::dark, add_small);
        // A plate without a glyph, inset by one unit. The plate colour is captured by value
        // because it is a local of the function that builds the table.
        m["bg_listbtn"] = [=](Pen& p, Box b, const Job&) { plate(p, {1, 1, b.w - 2, b.h - 2}, dark_plate); };
        m["bg_listbtnwhite"] = [=](Pen& p, Box b, const Job&) {
            plate(p, {1, 1, b.w - 2, b.h - 2}, light_plate);
        };
        m["bg_bt_black"] = m["bg_listbtn"];
        m["bg_bt_white"] = m["bg_listbtnwhite"];
        // Draws nothing on purpose: the name is known, so draw_icon() reports success and the
        // picture stays fully transparent.
        m["button_trans"] = [](Pen&, Box, const Job&) {};
        m["choose_left"] = [](Pen& p, Box b, const Job&) {
            plate(p, {1, 1, b.w - 2, b.h - 2}, rgb(200, 200, 205));
            // The blue half covers the left side of the grey plate, from 3 to the middle.
            // choose_right continues from the middle to 3 before the right edge, so the two
            // pictures mirror each other.
            plate(p, {3, 3, b.w / 2 - 3, b.h - 6}, classic::blue);
        };
        m["choose_right"] = [](Pen& p, Box b, const Job&) {
            plate(p, {1, 1, b.w - 2, b.h - 2}, rgb(200, 200, 205));
            plate(p, {b.w / 2, 3, b.w / 2 - 3, b.h - 6}, classic::blue);
        };
        m["list_more"] = [](Pen& p, Box b, const Job&) {
            // A chevron pointing right.
            const Rect a = fit(whole(b), 0.6, 0.1);
            cairo_save(p.cr());
            // Mirrors the left chevron within its own rectangle, as x becomes 2 * a.x + a.w - x.
            // The fill follows after the restore.
            cairo_translate(p.cr(), a.x * 2 + a.w, 0);
            cairo_scale(p.cr(), -1, 1);
            shape::chevron_left(p.cr(), a.x, a.y, a.w, a.h, a.w * 0.4);
            cairo_restore(p.cr());
            p.plain(classic::white);
        };
        // A triangle filling the lower right half of the box, with its right angle in the lower
        // right corner.
        m["infobar_cornerA"] = [](Pen& p, Box b, const Job&) {
            cairo_move_to(p.cr(), b.w, 0);
            cairo_line_to(p.cr(), b.w, b.h);
            cairo_line_to(p.cr(), 0, b.h);
            cairo_close_path(p.cr());
            p.plain(classic::white);
        };
        m["infobar_info"] = glyph([](Pen& p, Rect r) { info_glyph(p, r, classic::blue); }, 1, 0.02);
        return m;
    }();
    return t;
}

} // namespace

// Finds the entry for the name, settles the tone and runs the entry in design units. An unknown
// name returns false before anything is drawn on the canvas.
bool draw_icon(const Job& job, Canvas& canvas) {
    std::string name = job.name;
    Tone tone = Tone::Normal;
    const auto& t = table();
    // A name of its own first (switch_off), else the greyed-out form of a glyph.
    if (!t.count(name) && name.size() > 4 && name.compare(name.size() - 4, 4, "_off") == 0) {
        // "mood_off" becomes "mood" with the grey tone. The pen applies tones only in the classic
        // look, so a flat picture looks the same with and without the ending.
        name.resize(name.size() - 4);
        tone = Tone::Off;
    }
    // Classic pictures that the app tints are drawn nearly white.
    static const char* light[] = {"img_period",
                                  "day_cervix_on",
                                  "button_plus",
                                  "list_pref_colors",
                                  "location_dialog_icon_normal",
                                  "location_dialog_icon_warning"};
    if (job.look == Look::Classic)
        for (const char* l : light)
            if (name == l)
                tone = Tone::Light;
    const auto it = t.find(name);
    if (it == t.end())
        return false;
    cairo_t* cr = canvas.cr();
    // The longer side becomes 100 units: a picture of 50 by 25 pixels has a unit of 0.5 and a box
    // of 100 by 50. The pen gets the same unit to keep its outlines at least one pixel wide.
    const double unit = std::max(job.width, job.height) / 100.0;
    cairo_save(cr);
    cairo_scale(cr, unit, unit);
    Pen pen(cr, job.look, tone, unit);
    it->second(pen, Box{job.width / unit, job.height / unit}, job);
    // Undoes the scale, so the canvas is handed back with the transformation it came with.
    cairo_restore(cr);
    return true;
}

} // namespace artgen
