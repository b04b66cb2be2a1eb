/*
 * Fonts and text layouts. The app names fonts as the phone engine does
 * ("Helvetica", "Helvetica-Bold", the system font and its bold, font files
 * such as "Roboto-Bold.ttf"); all of them become the installed sans face,
 * bold when the name says so. The family list names the Noto faces for
 * Arabic, Thai and the CJK scripts after it, so Pango's per-character
 * fallback finds the same face on every machine with the same fonts. For
 * Arabic and Thai the UI cuts come first: their line height matches the
 * Latin face's, so labels laid out for Latin text keep their room.
 *
 * Layouts are shaped once in a context with hinting off, so that their size
 * in content units does not depend on the scale they are later drawn at.
 *
 * Fontconfig sorts every installed font (several hundred on a desktop) for
 * each new text size, which made the first screen's texts slow to shape.
 * Texts are therefore shaped with a font map whose fontconfig set holds
 * only the faces of the families above: the system's configuration with
 * every other face left out. Those families outrank every other installed
 * face for each character, so a text that all of its characters find a
 * glyph for in them gets the same faces as with every font installed. A
 * text with a character none of them has is shaped again with all fonts,
 * so that the system's fallback still draws it.
 */
#include "platform/render/text.h"

#include "platform/ascii.h"
#include "platform/render/cache.h"
#include "platform/render/render.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace platform::render_detail {

namespace {

// Limits that keep absurd values from reaching Pango.
constexpr double min_size = 0.1, max_size = 4096, max_box = 100000;
constexpr std::size_t layout_budget = 2048;

// The families that choose_font names, for the narrowed font set. The CJK
// faces of Taiwan and Hong Kong are in it because fontconfig's own rules
// put them first for texts in those languages.
constexpr const char* k_shaping_families[] = {"Noto Sans",         "Noto Sans Arabic UI", "Noto Sans Arabic",
                                              "Noto Sans Thai UI", "Noto Sans Thai",      "Noto Sans CJK SC",
                                              "Noto Sans CJK JP",  "Noto Sans CJK KR",    "Noto Sans CJK TC",
                                              "Noto Sans CJK HK",  "DejaVu Sans"};

struct FcConfigRelease {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigRelease>;
using FontMapPtr = std::unique_ptr<PangoFontMap, GObjectRelease>;

// The system's fontconfig configuration with only the faces of the
// families above, or null when fontconfig cannot load it.
FcConfigPtr narrowed_config() {
    std::string rules = "<?xml version=\"1.0\"?>\n<fontconfig><selectfont><rejectfont><pattern/></rejectfont>"
                        "<acceptfont>";
    for (const char* family : k_shaping_families)
        rules.append("<pattern><patelt name=\"family\"><string>")
            .append(family)
            .append("</string></patelt></pattern>");
    rules.append("</acceptfont></selectfont></fontconfig>");
    FcConfigPtr config(FcInitLoadConfig());
    if (!config)
        return nullptr;
    if (!FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(rules.c_str()),
                                        FcTrue) ||
        !FcConfigBuildFonts(config.get()))
        return nullptr;
    return config;
}

FontMapPtr font_map_with(FcConfigPtr config) {
    FontMapPtr map(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
    if (map && config)
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map.get()), config.get());
    return map;
}

PangoContextPtr context_for(PangoFontMap* map) {
    PangoContext* c = pango_font_map_create_context(map);
    FontOptionsPtr opts(cairo_font_options_create());
    cairo_font_options_set_hint_style(opts.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opts.get(), CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(c, opts.get());
    pango_context_set_round_glyph_positions(c, FALSE);
    pango_context_set_language(c, pango_language_from_string("en"));
    return PangoContextPtr(c);
}

// Loading fontconfig's configuration and reading its caches takes several
// milliseconds. It starts on a thread of its own when the renderer is
// installed, while the app opens its diary, and the first text waits for
// it. The thread touches only the configuration it makes.
std::future<FcConfigPtr>& pending_config() {
    static std::future<FcConfigPtr> pending;
    return pending;
}
bool shaping_started = false;

FcConfigPtr take_narrowed_config() {
    auto& pending = pending_config();
    if (pending.valid())
        return pending.get();
    return narrowed_config();
}

// The context of every first shaping: the narrowed font set. It is also
// made fontconfig's current configuration, before Pango loads fontconfig's
// default one in the background, so that the full set of fonts is read only
// when a text needs it. Without the narrowed set (fontconfig could not load
// it) every text is shaped with all fonts.
PangoContext* shaping_context() {
    static const PangoContextPtr ctx = [] {
        shaping_started = true;
        FcConfigPtr narrowed = take_narrowed_config();
        if (narrowed && !FcConfigSetCurrent(narrowed.get()))
            narrowed.reset();
        if (!narrowed)
            return PangoContextPtr();
        FontMapPtr map = font_map_with(std::move(narrowed));
        return map ? context_for(map.get()) : PangoContextPtr();
    }();
    return ctx.get();
}

// The context with every installed font, for the texts the narrowed set
// lacks a glyph for.
PangoContext* fallback_context() {
    static const PangoContextPtr ctx = [] {
        FontMapPtr map = font_map_with(FcConfigPtr(FcInitLoadConfigAndFonts()));
        if (!map)
            map.reset(PANGO_FONT_MAP(g_object_ref(pango_cairo_font_map_get_default())));
        return context_for(map.get());
    }();
    return ctx.get();
}

LruCache<std::shared_ptr<const ShapedText>>& layout_cache() {
    static LruCache<std::shared_ptr<const ShapedText>> cache(layout_budget);
    return cache;
}

bool contains_ci(const std::string& haystack, const char* needle) {
    return ascii_lower(haystack).find(needle) != std::string::npos;
}

// Han characters look different in Japanese, Korean and Chinese faces; kana
// or hangul in the same text tell which face the reader expects.
enum class CjkFace { sc, jp, kr };

CjkFace cjk_face_for(const std::string& valid_utf8) {
    for (const char* p = valid_utf8.c_str(); *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if ((c >= 0x3040 && c <= 0x30ff) || (c >= 0x31f0 && c <= 0x31ff) || (c >= 0xff66 && c <= 0xff9f))
            return CjkFace::jp;
        if ((c >= 0xac00 && c <= 0xd7af) || (c >= 0x1100 && c <= 0x11ff) || (c >= 0x3130 && c <= 0x318f))
            return CjkFace::kr;
    }
    return CjkFace::sc;
}

// Japanese (written with kana) and Thai put no spaces between their words,
// and Pango's line breaking lets a line end between almost any two of their
// characters, so a word such as "データ" can be cut into "デー" and "タ".
// The language of such a text, or nothing for the others.
const char* unspaced_language(const std::string& valid_utf8) {
    bool kana = false, thai = false;
    for (const char* p = valid_utf8.c_str(); *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        kana = kana || (c >= 0x3040 && c <= 0x30ff) || (c >= 0x31f0 && c <= 0x31ff) ||
               (c >= 0xff66 && c <= 0xff9f);
        thai = thai || (c >= 0x0e00 && c <= 0x0e7f);
    }
    return kana ? "ja" : thai ? "th" : nullptr;
}

// Sets the text's language on the layout and lets its lines end only at
// the language's word boundaries, as ICU's dictionary-based word iterator
// finds them: no break inside a word. A word wider than the whole box
// still runs on (the box is then too narrow for any layout of it).
void break_at_words(PangoLayout* layout, const std::string& text, const char* language) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(
        icu::BreakIterator::createWordInstance(icu::Locale(language), status));
    if (U_FAILURE(status) || !words)
        return;
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    // The byte offset in the UTF-8 text of every UTF-16 index.
    std::vector<int> byte_at(static_cast<std::size_t>(u.length()) + 1, static_cast<int>(text.size()));
    std::size_t unit = 0;
    for (const char* p = text.c_str(); *p && unit + 1 < byte_at.size(); p = g_utf8_next_char(p)) {
        // A character beyond the first plane takes two UTF-16 units.
        const std::size_t units = g_utf8_get_char(p) > 0xffff ? 2 : 1;
        for (std::size_t k = 0; k < units && unit + k < byte_at.size(); ++k)
            byte_at[unit + k] = static_cast<int>(p - text.c_str());
        unit += units;
    }
    words->setText(u);
    PangoAttrList* attrs = pango_attr_list_new();
    PangoAttribute* lang = pango_attr_language_new(pango_language_from_string(language));
    pango_attr_list_insert(attrs, lang);
    for (int32_t start = words->first(), end = words->next(); end != icu::BreakIterator::DONE;
         start = end, end = words->next()) {
        if (words->getRuleStatus() == UBRK_WORD_NONE || end - start < 2)
            continue;
        PangoAttribute* keep = pango_attr_allow_breaks_new(FALSE);
        keep->start_index = static_cast<guint>(byte_at[static_cast<std::size_t>(start)]);
        keep->end_index = static_cast<guint>(byte_at[static_cast<std::size_t>(end)]);
        pango_attr_list_insert(attrs, keep);
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
}

std::string valid_utf8(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) &&
        text.find('\0') == std::string::npos)
        return text;
    GCharPtr fixed(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    std::string out(fixed.get());
    return out;
}

double sane(double v, double lo, double hi, double fallback) {
    if (!std::isfinite(v))
        return fallback;
    return std::clamp(v, lo, hi);
}

std::string cache_key(const std::string& text, const std::string& font, double size, double box_width,
                      TextAlign align) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "\x1f%a\x1f%a\x1f%d\x1f", size, box_width,
                  static_cast<int>(align));
    std::string key;
    key.reserve(text.size() + font.size() + sizeof numbers);
    key.append(font).append(numbers).append(text);
    return key;
}

// Lays the text out in a context's font set.
std::shared_ptr<ShapedText> shape_in(PangoContext* context, const std::string& text, const FontChoice& choice,
                                     double size, double box_width, TextAlign align) {
    auto shaped = std::make_shared<ShapedText>();
    shaped->layout.reset(pango_layout_new(context));
    PangoLayout* layout = shaped->layout.get();

    FontDescriptionPtr desc(pango_font_description_new());
    pango_font_description_set_family(desc.get(), choice.families.c_str());
    pango_font_description_set_weight(desc.get(), choice.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(desc.get(), size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc.get());
    pango_layout_set_text(layout, text.c_str(), -1);

    if (box_width > 0) {
        pango_layout_set_width(layout, static_cast<int>(std::lround(box_width * PANGO_SCALE)));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (const char* language = unspaced_language(text))
            break_at_words(layout, text, language);
    }
    // Each paragraph keeps its natural direction, so Arabic punctuation ends
    // up where an Arabic reader expects it; but an alignment means the same
    // edge for every text, as on the phone, so it is mirrored in advance for
    // a right-to-left text (Pango mirrors it again).
    PangoAlignment pa = align == TextAlign::center  ? PANGO_ALIGN_CENTER
                        : align == TextAlign::right ? PANGO_ALIGN_RIGHT
                                                    : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout, pa);
    if (pa != PANGO_ALIGN_CENTER) {
        PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
        if (first && first->resolved_dir == PANGO_DIRECTION_RTL)
            pango_layout_set_alignment(layout, pa == PANGO_ALIGN_LEFT ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
    }

    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    const double lx = double(logical.x) / PANGO_SCALE, ly = double(logical.y) / PANGO_SCALE;
    shaped->height = double(logical.height) / PANGO_SCALE;
    if (box_width > 0) {
        shaped->width = box_width;
        shaped->origin_x = 0;
    } else {
        shaped->width = double(logical.width) / PANGO_SCALE;
        shaped->origin_x = -lx;
    }
    shaped->origin_y = -ly;
    return shaped;
}

std::shared_ptr<const ShapedText> shape(const std::string& raw_text, const std::string& font, double size,
                                        double box_width, TextAlign align) {
    const std::string text = valid_utf8(raw_text);
    const FontChoice choice = choose_font(font, text);
    if (PangoContext* narrowed = shaping_context()) {
        auto shaped = shape_in(narrowed, text, choice, size, box_width, align);
        if (pango_layout_get_unknown_glyphs_count(shaped->layout.get()) == 0)
            return shaped;
    }
    return shape_in(fallback_context(), text, choice, size, box_width, align);
}

} // namespace

FontChoice choose_font(const std::string& font, const std::string& text) {
    FontChoice choice;
    choice.bold = contains_ci(font, "bold");
    const char* cjk = "Noto Sans CJK SC";
    switch (cjk_face_for(text)) {
    case CjkFace::jp:
        cjk = "Noto Sans CJK JP";
        break;
    case CjkFace::kr:
        cjk = "Noto Sans CJK KR";
        break;
    case CjkFace::sc:
        break;
    }
    choice.families =
        std::string("Noto Sans,Noto Sans Arabic UI,Noto Sans Arabic,Noto Sans Thai UI,Noto Sans Thai,") +
        cjk + ",DejaVu Sans,sans-serif";
    return choice;
}

std::shared_ptr<const ShapedText> shaped_text(const std::string& text, const std::string& font, double size,
                                              double box_width, TextAlign align) {
    size = sane(size, min_size, max_size, 24);
    box_width = sane(box_width, 0, max_box, 0);
    const std::string key = cache_key(text, font, size, box_width, align);
    auto& cache = layout_cache();
    if (auto* hit = cache.find(key))
        return *hit;
    return cache.put(key, shape(text, font, size, box_width, align), 1);
}

void prepare_text_shaping() {
    static std::once_flag started;
    std::call_once(started, [] {
        if (shaping_started)
            return;
        try {
            pending_config() = std::async(std::launch::async, narrowed_config);
        } catch (const std::system_error&) {
            // No thread to spare: the first text loads the fonts itself.
        }
    });
}

void clear_text_cache() {
    layout_cache().clear();
}

} // namespace platform::render_detail

namespace platform {

TextSize measure_text(const std::string& text, const std::string& font, double size, double box_width,
                      TextAlign align) {
    auto shaped = render_detail::shaped_text(text, font, size, box_width, align);
    return {shaped->width, shaped->height};
}

std::vector<std::string> text_lines(const std::string& text, const std::string& font, double size,
                                    double box_width) {
    auto shaped = render_detail::shaped_text(text, font, size, box_width, TextAlign::left);
    PangoLayout* layout = shaped->layout.get();
    const char* all = pango_layout_get_text(layout);
    std::vector<std::string> lines;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        const auto* line = static_cast<const PangoLayoutLine*>(l->data);
        std::string s(all + line->start_index, static_cast<std::size_t>(line->length));
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        lines.push_back(std::move(s));
    }
    return lines;
}

std::vector<TextLine> lay_out_lines(const std::string& text, const std::string& font, double size,
                                    double box_width) {
    auto shaped = render_detail::shaped_text(text, font, size, box_width, TextAlign::left);
    PangoLayout* layout = shaped->layout.get();
    // The layout holds the text made valid; a damaged text's offsets are
    // kept inside the text it came from.
    const std::size_t laid_out = std::strlen(pango_layout_get_text(layout));
    std::vector<TextLine> lines;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        int top = 0, bottom = 0;
        pango_layout_iter_get_line_yrange(iter, &top, &bottom);
        TextLine l;
        l.start = std::min(static_cast<std::size_t>(std::max(0, line->start_index)), text.size());
        l.top = double(top) / PANGO_SCALE + shaped->origin_y;
        l.bottom = double(bottom) / PANGO_SCALE + shaped->origin_y;
        lines.push_back(l);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t next = i + 1 < lines.size() ? lines[i + 1].start : std::min(laid_out, text.size());
        lines[i].length = next > lines[i].start ? next - lines[i].start : 0;
    }
    return lines;
}

Bounds text_ink_bounds(const TextObject& text) {
    const Bounds b = text.local_bounds();
    if (text.text().empty())
        return {b.xMin, b.yMin, b.xMin, b.yMin};
    auto shaped =
        render_detail::shaped_text(text.text(), text.font(), text.size(), text.box_width(), text.align);
    PangoRectangle ink{};
    pango_layout_get_extents(shaped->layout.get(), &ink, nullptr);
    const double x = b.xMin + shaped->origin_x, y = b.yMin + shaped->origin_y;
    Bounds out{x + double(ink.x) / PANGO_SCALE, y + double(ink.y) / PANGO_SCALE,
               x + double(ink.x + ink.width) / PANGO_SCALE, y + double(ink.y + ink.height) / PANGO_SCALE};
    if (text.box_height() > 0) {
        out.yMin = std::max(out.yMin, b.yMin);
        out.yMax = std::min(out.yMax, b.yMax);
        if (out.yMax < out.yMin)
            out.yMax = out.yMin;
    }
    return out;
}

int count_missing_glyphs(const std::string& text, const std::string& font) {
    auto shaped = render_detail::shaped_text(text, font, 24, 0, TextAlign::left);
    return pango_layout_get_unknown_glyphs_count(shaped->layout.get());
}

} // namespace platform
