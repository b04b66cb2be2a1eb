/*
 * Path builders for the generator's pictures. Each adds one closed outline
 * (or a few) to the current path of the context, in design units; the pen
 * then paints it. Keeping the geometry here and the paint in the pen is what
 * lets the flat and the classic look share every shape.
 */
#pragma once

#include <cairo.h>

namespace artgen::shape {

void circle(cairo_t* cr, double cx, double cy, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void rounded(cairo_t* cr, double x, double y, double w, double h, double r);
// A heart filling the box (x, y, w, h), its point at the bottom.
void heart(cairo_t* cr, double x, double y, double w, double h);
// A drop filling the box, its tip at the top.
void drop(cairo_t* cr, double x, double y, double w, double h);
// An egg filling the box, narrower at the top.
void egg(cairo_t* cr, double x, double y, double w, double h);
// A shield filling the box.
void shield(cairo_t* cr, double x, double y, double w, double h);
// A lightning bolt filling the box.
void bolt(cairo_t* cr, double x, double y, double w, double h);
// A star with n points around (cx, cy).
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn = 0);
// A capsule from (x1, y1) to (x2, y2), radius r (the pill).
void capsule(cairo_t* cr, double x1, double y1, double x2, double y2, double r);
// A bell filling the box, its clapper below.
void bell(cairo_t* cr, double x, double y, double w, double h);
// A gear wheel with teeth.
void gear(cairo_t* cr, double cx, double cy, double outer, double inner, int teeth);
// A cloud filling the box.
void cloud(cairo_t* cr, double x, double y, double w, double h);
// A speech bubble filling the box, its tail at the lower left.
void bubble(cairo_t* cr, double x, double y, double w, double h);
// An arrow head pointing left, filling the box (the chevron of back buttons).
void chevron_left(cairo_t* cr, double x, double y, double w, double h, double thickness);
// A solid arrow pointing up, filling the box.
void arrow_up(cairo_t* cr, double x, double y, double w, double h);
// A map pin filling the box.
void pin(cairo_t* cr, double x, double y, double w, double h);
// A person's head and shoulders filling the box.
void person(cairo_t* cr, double x, double y, double w, double h);
// A pram (baby carriage) filling the box, wheels included.
void pram(cairo_t* cr, double x, double y, double w, double h);
// A gift box filling the box, bow included.
void gift(cairo_t* cr, double x, double y, double w, double h);
// An envelope outline filling the box.
void envelope(cairo_t* cr, double x, double y, double w, double h);

} // namespace artgen::shape
