/*
 * Owning handles for the Cairo, Pango and GLib objects the renderer keeps,
 * so that every surface, context, pattern and layout is released on every
 * path out of a function. Private to the render folder.
 */
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>

namespace platform::render_detail {

struct SurfaceRelease {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct PatternRelease {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct FontOptionsRelease {
    void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};
struct GObjectRelease {
    void operator()(void* o) const { g_object_unref(o); }
};
struct FontDescriptionRelease {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct AttrListRelease {
    void operator()(PangoAttrList* l) const { pango_attr_list_unref(l); }
};
struct GFreeRelease {
    void operator()(void* p) const { g_free(p); }
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using CairoPtr = std::unique_ptr<cairo_t, ContextRelease>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternRelease>;
using FontOptionsPtr = std::unique_ptr<cairo_font_options_t, FontOptionsRelease>;
using PangoContextPtr = std::unique_ptr<PangoContext, GObjectRelease>;
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectRelease>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionRelease>;
using AttrListPtr = std::unique_ptr<PangoAttrList, AttrListRelease>;
using GCharPtr = std::unique_ptr<char, GFreeRelease>;

// Surfaces held by the caches are shared with the code drawing them, so an
// eviction while a frame is drawn cannot free a surface still in use.
using SharedSurface = std::shared_ptr<cairo_surface_t>;
inline SharedSurface share_surface(cairo_surface_t* s) {
    return SharedSurface(s, SurfaceRelease{});
}

} // namespace platform::render_detail
