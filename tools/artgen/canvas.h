/*
 * The drawing kit of the art generator: an image surface that is written as
 * PNG or JPEG, the two looks every picture is drawn in, and a pen that turns
 * a path into the look's paint. The flat modern look paints white shapes
 * whose details are cut out, so that the app can tint them with a colour
 * role; the classic look paints the same shapes in colour with a soft
 * gradient, an outline and a highlight.
 */
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

namespace artgen {

struct Colour {
    double r = 1, g = 1, b = 1, a = 1;
};

// A colour from 0-255 values.
constexpr Colour rgb(int r, int g, int b, double a = 1) {
    return {r / 255.0, g / 255.0, b / 255.0, a};
}
Colour mix(Colour a, Colour b, double t);
Colour lighter(Colour c, double t = 0.35);
Colour darker(Colour c, double t = 0.35);

enum class Look { Flat, Classic };
// How the classic colours are shown: as they are, greyed out for "nothing
// recorded", or nearly white so that the app can tint the picture.
enum class Tone { Normal, Off, Light };

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// A transparent ARGB picture of the given pixel size with its context.
struct Canvas {
    Canvas(int width, int height);
    int width, height;
    SurfacePtr surface;
    ContextPtr context;
    cairo_t* cr() const { return context.get(); }
};

bool write_png(const Canvas& canvas, const std::string& path);
// JPEG has no alpha: the picture is laid on the given backdrop first.
bool write_jpeg(const Canvas& canvas, const std::string& path, int quality, Colour backdrop = {1, 1, 1, 1});

// Paints paths in one look and tone. Every call works on the current path of
// the context and consumes it.
class Pen {
  public:
    Pen(cairo_t* cr, Look look, Tone tone, double unit)
        : m_cr(cr), m_look(look), m_tone(tone), m_unit(unit) {}

    cairo_t* cr() const { return m_cr; }
    Look look() const { return m_look; }
    Tone tone() const { return m_tone; }
    bool flat() const { return m_look == Look::Flat; }

    // The main body of a shape: flat white; classic a gradient from a lighter
    // to a darker shade of the colour, outlined in a dark shade.
    void body(Colour c);
    // A plain fill: flat white, classic the colour as it is.
    void plain(Colour c);
    // A detail inside a body: flat a hole cut out of the white, classic the colour.
    void detail(Colour c);
    // The same as a stroke of the given width (design units).
    void detail_line(Colour c, double width);
    // A line that belongs to the body: flat white, classic the colour.
    void line(Colour c, double width);
    // A transparent gap around the path, so that a badge laid on top of a
    // body stands apart from it in both looks.
    void gap(double width);
    // A soft highlight in the upper part of the path (classic only).
    void shine();

    // The colour as the tone shows it.
    Colour toned(Colour c) const;

  private:
    void set(Colour c);
    cairo_t* m_cr;
    Look m_look;
    Tone m_tone;
    double m_unit; // pixels per design unit, for outline widths
};

} // namespace artgen
