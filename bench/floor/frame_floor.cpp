/*
 * The floor of a frame: what Cairo, Pango, libjpeg and libpng alone take to
 * draw the pixels of one app screen. It reads the screen's recipe (written
 * by bench/support/frame_recipe.cpp: texts, pictures and rectangles in
 * device pixels, in drawing order), decodes each picture once (a JPEG at the
 * smallest of libjpeg's decode sizes that still covers its box), shapes each
 * text with the app's fonts and draws the frame, then says so on standard
 * error. A warm frame draws the same again the cheapest way these libraries
 * allow: every picture kept scaled at its drawn size and copied unscaled,
 * every text kept shaped. Nothing of the app is linked in.
 *
 * Usage: frame_floor RECIPE WIDTH HEIGHT WARM_FRAMES
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <cairo.h>
#include <fstream>
#include <jpeglib.h>
#include <map>
#include <memory>
#include <pango/pangocairo.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line of the recipe. The kind decides which fields carry a value: 'I' fills path, x, y, w, h
// and alpha; 'T' fills bold, size, x, y, box and text; 'R' fills x, y, w, h, the colour and alpha.
// The others keep their defaults, so a text has w and h of 0.
struct Item {
    char kind = 0;
    std::string path, text;
    double x = 0, y = 0, w = 0, h = 0, alpha = 1, size = 0, box = 0;
    bool bold = false;
    double r = 0, g = 0, b = 0;
};

// Turns a backslash and n into a line break, and a backslash before another character into that
// character. A lone backslash at the very end stays as it is.
std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            out += text[i + 1] == 'n' ? '\n' : text[i + 1];
            // Steps past the escaped character, so that two backslashes followed by n give one
            // backslash and the letter n, not a line break.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Keeps the order of the lines, since that is the order of drawing. Unknown kinds and lines with
// too few fields are skipped, and a file that can't be opened gives an empty list.
std::vector<Item> read_recipe(const char* path) {
    std::vector<Item> items;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string field;
        // A tab at the end of a line adds no empty last field, so a 'T' line with nothing after
        // its sixth tab has six fields and is skipped below.
        while (std::getline(s, field, '\t'))
            f.push_back(field);
        if (f.empty())
            continue;
        Item it;
        it.kind = f[0][0];
        if (it.kind == 'I' && f.size() >= 7) {
            it.path = f[1];
            it.x = std::atof(f[2].c_str());
            it.y = std::atof(f[3].c_str());
            it.w = std::atof(f[4].c_str());
            it.h = std::atof(f[5].c_str());
            it.alpha = std::atof(f[6].c_str());
        } else if (it.kind == 'T' && f.size() >= 7) {
            it.bold = f[1] == "1";
            it.size = std::atof(f[2].c_str());
            it.x = std::atof(f[3].c_str());
            it.y = std::atof(f[4].c_str());
            it.box = std::atof(f[5].c_str());
            it.text = unescaped(f[6]);
        } else if (it.kind == 'R' && f.size() >= 9) {
            it.x = std::atof(f[1].c_str());
            it.y = std::atof(f[2].c_str());
            it.w = std::atof(f[3].c_str());
            it.h = std::atof(f[4].c_str());
            // Cairo takes colour channels from 0 to 1, so 51 becomes 0.2. The alpha field is
            // already on that scale and is not divided.
            it.r = std::atof(f[5].c_str()) / 255;
            it.g = std::atof(f[6].c_str()) / 255;
            it.b = std::atof(f[7].c_str()) / 255;
            it.alpha = std::atof(f[8].c_str());
        } else {
            continue;
        }
        items.push_back(std::move(it));
    }
    return items;
}

// The manager must stay the first member: libjpeg hands back a pointer to it, which error_exit
// casts to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// A JPEG decoded at the smallest of libjpeg's sizes (1/8 .. 8/8) that still
// covers w by h pixels.
cairo_surface_t* decode_jpeg(const std::string& path, double w, double h) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    // libjpeg's own error_exit ends the process, and a replacement must not return to the library,
    // hence the jump.
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    cairo_surface_t* surface = nullptr;
    // The first pass returns 0 and goes on; an error in a later libjpeg call lands here with 1. It
    // has to be set before the first of those calls.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        if (surface)
            cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    // This is the byte order of Cairo's RGB24 pixels on a little-endian machine, so rows are
    // decoded straight into the surface. It comes after the header is read, because that step sets
    // the default colour space.
    cinfo.out_color_space = JCS_EXT_BGRX;
    int num = 1;
    // For a 4000 by 3000 picture in a 1000 by 800 box, 2/8 gives 1000 by 750, too low, and 3/8
    // gives 1500 by 1125, which is taken. A picture smaller than its box stops at 8/8.
    while (num < 8 && (cinfo.image_width * num / 8.0 < w || cinfo.image_height * num / 8.0 < h))
        ++num;
    cinfo.scale_num = static_cast<unsigned>(num);
    cinfo.scale_denom = 8;
    // The output size is settled here from the scale, so the surface can only be made afterwards.
    jpeg_start_decompress(&cinfo);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(cinfo.output_width),
                                         static_cast<int>(cinfo.output_height));
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = data + static_cast<std::size_t>(stride) * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    // The pixels were written without Cairo's knowledge, so it must be told before the surface is
    // used as a source.
    cairo_surface_mark_dirty(surface);
    return surface;
}

bool is_jpeg(const std::string& path) {
    const auto dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    return ext == ".jpg" || ext == ".jpeg" || ext == ".JPG";
}

// A null surface means that no decode has succeeded yet, so a JPEG that failed is tried again at
// its next use.
struct Picture {
    cairo_surface_t* decoded = nullptr;
};

class Frame {
  public:
    Frame(int width, int height, std::vector<Item> items)
        : m_w(width), m_h(height), m_items(std::move(items)) {
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        m_cr = cairo_create(m_surface);
        m_font = pango_font_description_from_string("Noto Sans");
        pango_font_description_set_family(m_font,
                                          "Noto Sans,Noto Sans Arabic UI,Noto Sans Arabic,Noto Sans Thai "
                                          "UI,Noto Sans Thai,Noto Sans CJK SC,DejaVu Sans,sans-serif");
    }

    // The first frame (warm false): pictures decoded, texts shaped,
    // everything drawn. Later frames (warm true): pictures kept at their
    // drawn size, texts kept shaped.
    void draw(bool warm) {
        const std::size_t first = first_shown();
        // Without an opaque cover further up, the previous frame would show through wherever the
        // items leave gaps or are translucent. With a later cover, clearing would be wasted work.
        if (first == 0) {
            cairo_set_source_rgb(m_cr, 0, 0, 0);
            cairo_paint(m_cr);
        }
        for (std::size_t i = first; i < m_items.size(); ++i) {
            Item& it = m_items[i];
            if (it.kind == 'R')
                draw_rect(it);
            else if (it.kind == 'T')
                draw_text(it);
            else if (warm)
                draw_picture_warm(it);
            else
                draw_picture_cold(it);
        }
        cairo_surface_flush(m_surface);
    }

  private:
    // What lies below the last item that covers the whole frame opaquely
    // (a background, a JPEG wallpaper) cannot be seen and is not drawn.
    std::size_t first_shown() const {
        // The index is tested before it is lowered, so three items are visited as 2, 1, 0 and an
        // empty list ends at once without wrapping.
        for (std::size_t i = m_items.size(); i-- > 0;) {
            const Item& it = m_items[i];
            const bool covers =
                it.x <= 0 && it.y <= 0 && it.x + it.w >= m_w && it.y + it.h >= m_h && it.alpha == 1;
            // A PNG may have transparent pixels, so even one that fills the frame doesn't hide
            // what is below it.
            if (covers && (it.kind == 'R' || (it.kind == 'I' && is_jpeg(it.path))))
                return i;
        }
        return 0;
    }

    void draw_rect(const Item& it) {
        cairo_rectangle(m_cr, it.x, it.y, it.w, it.h);
        cairo_set_source_rgba(m_cr, it.r, it.g, it.b, it.alpha);
        cairo_fill(m_cr);
    }

    void draw_text(const Item& it) {
        // The reference is to the map's own slot, so the layout made below is kept for later
        // frames.
        PangoLayout*& layout = m_layouts[&it];
        if (!layout) {
            layout = pango_cairo_create_layout(m_cr);
            // One font description serves all texts. Pango copies it into the layout, so changing
            // it for the next text leaves earlier layouts alone.
            pango_font_description_set_weight(m_font, it.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
            // Pango counts in 1/1024 of a unit: a size of 28 pixels is passed as 28672.
            pango_font_description_set_absolute_size(m_font, it.size * PANGO_SCALE);
            pango_layout_set_font_description(layout, m_font);
            // A box of 0 leaves the text unwrapped. Otherwise lines break between words, or inside
            // a word that is too long for the line.
            if (it.box > 0) {
                pango_layout_set_width(layout, static_cast<int>(it.box * PANGO_SCALE));
                pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            }
            pango_layout_set_text(layout, it.text.c_str(), -1);
        }
        cairo_set_source_rgb(m_cr, 0.1, 0.1, 0.2);
        cairo_move_to(m_cr, it.x, it.y);
        pango_cairo_show_layout(m_cr, layout);
        cairo_new_path(m_cr);
    }

    // Pictures are kept by path alone, so a path shown in several boxes shares the decode sized
    // for the first one that asked.
    cairo_surface_t* decoded(const Item& it) {
        Picture& p = m_pictures[it.path];
        if (!p.decoded)
            p.decoded = is_jpeg(it.path) ? decode_jpeg(it.path, it.w, it.h)
                                         : cairo_image_surface_create_from_png(it.path.c_str());
        return p.decoded;
    }

    void draw_picture_cold(const Item& it) {
        cairo_surface_t* s = decoded(it);
        // A failed JPEG comes back as null, but a failed PNG as a surface with an error status, so
        // both are tested.
        if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
            return;
        const double sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
        cairo_save(m_cr);
        cairo_rectangle(m_cr, it.x, it.y, it.w, it.h);
        cairo_clip(m_cr);
        // Moving before scaling keeps the position in device pixels. A picture decoded 375 wide
        // for a box of 300 is then scaled by 0.8.
        cairo_translate(m_cr, it.x, it.y);
        cairo_scale(m_cr, it.w / sw, it.h / sh);
        cairo_set_source_surface(m_cr, s, 0, 0);
        // The filter belongs to the current source pattern, so it must be set after the source.
        cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_BILINEAR);
        cairo_paint_with_alpha(m_cr, it.alpha);
        cairo_restore(m_cr);
    }

    void draw_picture_warm(const Item& it) {
        // Rounds to whole pixels, and a width of 0.2 still gives 1, so the copy is never empty.
        const int w = std::max(1, static_cast<int>(std::lround(it.w)));
        const int h = std::max(1, static_cast<int>(std::lround(it.h)));
        // The size is part of the key, so one picture drawn at two sizes has two copies.
        cairo_surface_t*& scaled = m_scaled[it.path + "\n" + std::to_string(w) + "x" + std::to_string(h)];
        if (!scaled) {
            cairo_surface_t* s = decoded(it);
            if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
                return;
            const double sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
            scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* c = cairo_create(scaled);
            cairo_scale(c, w / sw, h / sh);
            cairo_set_source_surface(c, s, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_BILINEAR);
            cairo_paint(c);
            cairo_destroy(c);
        }
        const bool whole = w >= m_w && h >= m_h && it.alpha == 1;
        cairo_save(m_cr);
        // Overwrites the target instead of blending with it, which is cheaper. The restore below
        // brings back blending for the items on top.
        if (whole)
            cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
        // Whole-pixel offsets let the copy land one to one, with no resampling: an x of 10.6
        // becomes 11.
        cairo_set_source_surface(m_cr, scaled, std::lround(it.x), std::lround(it.y));
        cairo_rectangle(m_cr, std::lround(it.x), std::lround(it.y), w, h);
        cairo_clip(m_cr);
        cairo_paint_with_alpha(m_cr, it.alpha);
        cairo_restore(m_cr);
    }

    int m_w, m_h;
    std::vector<Item> m_items;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
    PangoFontDescription* m_font;
    // Keyed by the item's address, so m_items must not grow or be reordered once a text has been
    // drawn.
    std::map<const Item*, PangoLayout*> m_layouts;
    std::map<std::string, Picture> m_pictures;
    std::map<std::string, cairo_surface_t*> m_scaled;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: frame_floor RECIPE WIDTH HEIGHT WARM_FRAMES\n");
        return 2;
    }
    Frame frame(std::atoi(argv[2]), std::atoi(argv[3]), read_recipe(argv[1]));
    // Fills the layouts and decoded pictures that the warm frames draw from.
    frame.draw(false);
    std::fprintf(stderr, "floor: frame drawn\n");
    std::fflush(stderr);
    const int warm = std::atoi(argv[4]);
    if (warm > 0) {
        // The first warm frame makes the scaled copies; the ones after it are timed.
        frame.draw(true);
        std::vector<double> times;
        for (int i = 0; i < warm; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            frame.draw(true);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(times.begin(), times.end());
        // The median, which a single slow frame hardly moves. Of five times it is the third, and
        // of four the upper of the middle two.
        std::fprintf(stderr, "floor: warm frame ms %.3f\n", times[times.size() / 2]);
    }
    // The process ends here; what it holds goes with it, as when the app ends.
    return 0;
}
