/*
 * The outlines of the generator's pictures (see shapes.h).
 */
#include "shapes.h"

#include <cmath>

namespace artgen::shape {

// Starts a fresh sub-path because cairo_arc otherwise draws a line from the current point to the
// start of the arc. Composite pictures such as bell, person and gift rely on this when they chain
// several figures. Nothing here clears the path, so what is already in it stays.
void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

// Scales a unit circle by the two radii. Neither may be 0: cairo_scale then puts the context into
// an error state, which also stops later drawing. The same holds for w and h wherever a shape
// scales a unit box.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // Cairo transforms points as they are added, so restoring keeps the finished outline and gives
    // the caller back an unscaled matrix. A stroke made afterwards has an even line width.
    cairo_restore(cr);
}

void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Caps the radius at half the shorter side so that opposite corners can't overlap: a 100 by 40
    // box asked for radius 30 gets 20, and its short ends become half circles.
    r = std::fmin(r, std::fmin(w, h) / 2);
    cairo_new_sub_path(cr);
    // Only the corners are drawn. Each cairo_arc first draws a line from the end of the previous
    // one, which makes the right, bottom and left sides; closing the path adds the top. The
    // corners must therefore stay in this clockwise order.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void heart(cairo_t* cr, double x, double y, double w, double h) {
    // Two lobes and a point, drawn in a unit box and scaled to the box.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w, h);
    cairo_new_sub_path(cr);
    // Runs from the point up the left side, through the notch at (0.5, 0.17), and down the right.
    // The right half mirrors the left with x replaced by 1 - x, so change control points in pairs.
    cairo_move_to(cr, 0.5, 1.0);
    cairo_curve_to(cr, 0.38, 0.86, 0.0, 0.62, 0.0, 0.3);
    cairo_curve_to(cr, 0.0, 0.1, 0.14, 0.0, 0.27, 0.0);
    cairo_curve_to(cr, 0.39, 0.0, 0.47, 0.07, 0.5, 0.17);
    cairo_curve_to(cr, 0.53, 0.07, 0.61, 0.0, 0.73, 0.0);
    cairo_curve_to(cr, 0.86, 0.0, 1.0, 0.1, 1.0, 0.3);
    cairo_curve_to(cr, 1.0, 0.62, 0.62, 0.86, 0.5, 1.0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void drop(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w, h);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0.5, 0.0);
    // This curve leaves the tip and the last one returns to it at different slopes, which keeps
    // the tip sharp. The widest part is at y = 0.68.
    cairo_curve_to(cr, 0.62, 0.2, 1.0, 0.45, 1.0, 0.68);
    cairo_curve_to(cr, 1.0, 0.86, 0.78, 1.0, 0.5, 1.0);
    cairo_curve_to(cr, 0.22, 1.0, 0.0, 0.86, 0.0, 0.68);
    cairo_curve_to(cr, 0.0, 0.45, 0.38, 0.2, 0.5, 0.0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void egg(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w, h);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0.5, 0.0);
    // The control points beside the top, at x = 0.8 and 0.2, share its y of 0, so the curve is
    // level there and the top is round, not pointed as in drop.
    cairo_curve_to(cr, 0.8, 0.0, 1.0, 0.38, 1.0, 0.62);
    cairo_curve_to(cr, 1.0, 0.86, 0.78, 1.0, 0.5, 1.0);
    cairo_curve_to(cr, 0.22, 1.0, 0.0, 0.86, 0.0, 0.62);
    cairo_curve_to(cr, 0.0, 0.38, 0.2, 0.0, 0.5, 0.0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void shield(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w, h);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0.5, 0.0);
    // Reaches the upper right corner level and leaves it vertically, giving a square shoulder at y
    // = 0.13, below the raised middle of the top edge.
    cairo_curve_to(cr, 0.66, 0.1, 0.84, 0.13, 1.0, 0.13);
    cairo_curve_to(cr, 1.0, 0.55, 0.86, 0.84, 0.5, 1.0);
    cairo_curve_to(cr, 0.14, 0.84, 0.0, 0.55, 0.0, 0.13);
    cairo_curve_to(cr, 0.16, 0.13, 0.34, 0.1, 0.5, 0.0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void bolt(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w, h);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0.62, 0.0);
    // The level edges at y = 0.56 and y = 0.4 form the two jogs of the zigzag. The outline spans x
    // from 0.05 to 0.95, leaving a narrow margin at each side.
    cairo_line_to(cr, 0.05, 0.56);
    cairo_line_to(cr, 0.45, 0.56);
    cairo_line_to(cr, 0.3, 1.0);
    cairo_line_to(cr, 0.95, 0.4);
    cairo_line_to(cr, 0.55, 0.4);
    cairo_line_to(cr, 0.8, 0.0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// Walks points * 2 corners, alternating between the outer and inner radius. With turn at 0 the
// first tip points straight up; turn is in radians, and positive values rotate clockwise on
// screen.
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // For 5 points the corners are 36 degrees apart: a tip at -90, a notch at -54, the next
        // tip at -18. With 0 points the loop never runs, so nothing is divided by zero.
        const double a = turn - M_PI / 2 + i * M_PI / points;
        const double r = (i % 2) ? inner : outer;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void capsule(cairo_t* cr, double x1, double y1, double x2, double y2, double r) {
    // The direction from the first end to the second orients both half circles. From (0, 0) to
    // (10, 0) with r = 2, the first arc goes from (10, -2) through (12, 0) to (10, 2), the second
    // from (0, 2) through (-2, 0) to (0, -2). The caps reach r beyond the end points; if these
    // coincide, the result is a circle.
    const double a = std::atan2(y2 - y1, x2 - x1);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x2, y2, r, a - M_PI / 2, a + M_PI / 2);
    cairo_arc(cr, x1, y1, r, a + M_PI / 2, a + 1.5 * M_PI);
    cairo_close_path(cr);
}

void bell(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w, h);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0.5, 0.06);
    cairo_curve_to(cr, 0.76, 0.06, 0.84, 0.28, 0.84, 0.5);
    cairo_curve_to(cr, 0.84, 0.66, 0.9, 0.74, 1.0, 0.8);
    cairo_line_to(cr, 1.0, 0.86);
    cairo_line_to(cr, 0.0, 0.86);
    cairo_line_to(cr, 0.0, 0.8);
    cairo_curve_to(cr, 0.1, 0.74, 0.16, 0.66, 0.16, 0.5);
    cairo_curve_to(cr, 0.16, 0.28, 0.24, 0.06, 0.5, 0.06);
    cairo_close_path(cr);
    // The knob is drawn inside the unit box scale, so it turns oval when w and h differ. It
    // overlaps the body and runs in the same direction, so a nonzero winding fill merges them,
    // while an even-odd fill would cut out the overlap.
    circle(cr, 0.5, 0.06, 0.06);
    // The clapper.
    cairo_new_sub_path(cr);
    // The lower half of a disc, from y = 0.89 to the bottom of the box, leaving a gap of 0.03
    // below the rim at 0.86.
    cairo_arc(cr, 0.5, 0.89, 0.11, 0, M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// Each tooth is a trapezoid of four corners centred on its angle, the first pointing right.
// Straight lines join the teeth along the inner radius, and no hole is made for an axle.
void gear(cairo_t* cr, double cx, double cy, double outer, double inner, int teeth) {
    cairo_new_sub_path(cr);
    const double step = 2 * M_PI / teeth;
    for (int i = 0; i < teeth; ++i) {
        const double a = i * step;
        // Half the angular width of a tooth's tip. With 8 teeth, step is 45 degrees and t is 9.9,
        // so the tip spans 19.8 degrees, the base about 39, and about 6 remain between
        // neighbouring bases.
        const double t = step * 0.22;
        auto at = [&](double ang, double r) {
            return std::pair{cx + r * std::cos(ang), cy + r * std::sin(ang)};
        };
        auto [x0, y0] = at(a - step * 0.5 + t * 0.3, inner);
        auto [x1, y1] = at(a - t, outer);
        auto [x2, y2] = at(a + t, outer);
        if (i == 0)
            cairo_move_to(cr, x0, y0);
        else
            cairo_line_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        auto [x3, y3] = at(a + step * 0.5 - t * 0.3, inner);
        cairo_line_to(cr, x3, y3);
    }
    cairo_close_path(cr);
}

void cloud(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w, h);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0.2, 1.0);
    cairo_curve_to(cr, 0.05, 1.0, 0.0, 0.88, 0.0, 0.78);
    cairo_curve_to(cr, 0.0, 0.64, 0.1, 0.55, 0.22, 0.55);
    // The top bump peaks at y = 0.22, so the upper part of the box stays empty. The flat underside
    // comes from closing the path.
    cairo_curve_to(cr, 0.22, 0.35, 0.36, 0.22, 0.52, 0.22);
    cairo_curve_to(cr, 0.66, 0.22, 0.76, 0.32, 0.8, 0.45);
    cairo_curve_to(cr, 0.92, 0.45, 1.0, 0.56, 1.0, 0.72);
    cairo_curve_to(cr, 1.0, 0.88, 0.92, 1.0, 0.8, 1.0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void bubble(cairo_t* cr, double x, double y, double w, double h) {
    // The body takes the upper 80 percent of the height; the tail reaches down through the rest.
    const double bh = h * 0.8;
    // At 0.3 of the shorter side, two corners always fit along an edge. A 100 by 100 box has a
    // body 80 high and a radius of 24.
    const double r = std::fmin(w, bh) * 0.3;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x + r, y);
    cairo_line_to(cr, x + w - r, y);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_line_to(cr, x + w, y + bh - r);
    cairo_arc(cr, x + w - r, y + bh - r, r, 0, M_PI / 2);
    cairo_line_to(cr, x + w * 0.42, y + bh);
    cairo_line_to(cr, x + w * 0.16, y + h);
    cairo_line_to(cr, x + w * 0.2, y + bh);
    cairo_line_to(cr, x + r, y + bh);
    cairo_arc(cr, x + r, y + bh - r, r, M_PI / 2, M_PI);
    cairo_line_to(cr, x, y + r);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void chevron_left(cairo_t* cr, double x, double y, double w, double h, double t) {
    cairo_new_sub_path(cr);
    // The arm ends are cut at 45 degrees: 0.7 * t each way makes an edge about t long, so t = 10
    // gives 9.9. Nothing limits t; the inner corner, 1.2 * t from the left, stays inside the box
    // only while that is less than w.
    cairo_move_to(cr, x + w, y + t * 0.7);
    cairo_line_to(cr, x + w - t * 0.7, y);
    cairo_line_to(cr, x, y + h / 2);
    cairo_line_to(cr, x + w - t * 0.7, y + h);
    cairo_line_to(cr, x + w, y + h - t * 0.7);
    cairo_line_to(cr, x + t * 1.2, y + h / 2);
    cairo_close_path(cr);
}

void arrow_up(cairo_t* cr, double x, double y, double w, double h) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x + w / 2, y);
    cairo_line_to(cr, x + w, y + h * 0.5);
    // The shaft covers the middle 36 percent of the width, from 0.32 to 0.68, below a head that
    // takes the upper half.
    cairo_line_to(cr, x + w * 0.68, y + h * 0.5);
    cairo_line_to(cr, x + w * 0.68, y + h);
    cairo_line_to(cr, x + w * 0.32, y + h);
    cairo_line_to(cr, x + w * 0.32, y + h * 0.5);
    cairo_line_to(cr, x, y + h * 0.5);
    cairo_close_path(cr);
}

void pin(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w, h);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0.5, 1.0);
    // Both sides meet the bottom at a slant, making the sharp tip; the head is widest at y = 0.35.
    cairo_curve_to(cr, 0.3, 0.72, 0.0, 0.55, 0.0, 0.35);
    cairo_curve_to(cr, 0.0, 0.14, 0.22, 0.0, 0.5, 0.0);
    cairo_curve_to(cr, 0.78, 0.0, 1.0, 0.14, 1.0, 0.35);
    cairo_curve_to(cr, 1.0, 0.55, 0.7, 0.72, 0.5, 1.0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void person(cairo_t* cr, double x, double y, double w, double h) {
    // Drawn without scaling, so the head stays round in any box. In a 100 by 100 box it spans y
    // from 2 to 52 and the shoulders begin at 56, which keeps the two apart.
    circle(cr, x + w / 2, y + h * 0.27, std::fmin(w, h) * 0.25);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x, y + h);
    cairo_curve_to(cr, x, y + h * 0.68, x + w * 0.2, y + h * 0.56, x + w / 2, y + h * 0.56);
    cairo_curve_to(cr, x + w * 0.8, y + h * 0.56, x + w, y + h * 0.68, x + w, y + h);
    cairo_close_path(cr);
}

void pram(cairo_t* cr, double x, double y, double w, double h) {
    // The basket: a half disc with the hood as a quarter at the left.
    const double cx = x + w * 0.52, cy = y + h * 0.45, r = w * 0.4;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - r, cy);
    // With y growing downwards, going from pi back to 0 passes through the bottom, giving the
    // lower half disc. cairo_arc with the same angles would take the upper half.
    cairo_arc_negative(cr, cx, cy, r, M_PI, 0);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - r * 0.05, cy - r * 0.08);
    // Sweeps from straight up to the left around a centre shifted slightly up and left, which
    // leaves a thin gap between hood and basket.
    cairo_arc_negative(cr, cx - r * 0.05, cy - r * 0.08, r * 0.92, 1.5 * M_PI, M_PI);
    cairo_close_path(cr);
    // The wheels.
    circle(cr, x + w * 0.3, y + h * 0.88, h * 0.12);
    circle(cr, x + w * 0.74, y + h * 0.88, h * 0.12);
}

void gift(cairo_t* cr, double x, double y, double w, double h) {
    rounded(cr, x + w * 0.08, y + h * 0.45, w * 0.84, h * 0.55, w * 0.05);
    // The lid is wider than the box below and overlaps it by 0.03 * h, so no seam shows when both
    // are filled with the nonzero winding rule.
    rounded(cr, x, y + h * 0.28, w, h * 0.2, w * 0.05);
    // The bow: two loops.
    ellipse(cr, x + w * 0.36, y + h * 0.16, w * 0.14, h * 0.11);
    // The loops meet at the middle, x + w * 0.5, and end at 0.27 * h, just above the lid.
    ellipse(cr, x + w * 0.64, y + h * 0.16, w * 0.14, h * 0.11);
}

void envelope(cairo_t* cr, double x, double y, double w, double h) {
    // Adds only the outer edge; the flap's fold is not part of this path.
    rounded(cr, x, y, w, h, std::fmin(w, h) * 0.1);
}

} // namespace artgen::shape
