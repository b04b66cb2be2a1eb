/*
 * The renderer shapes texts with a font set narrowed to the families its
 * texts are set in (Noto Sans, its Arabic, Thai and CJK faces, DejaVu
 * Sans), and with every installed font only when a text has a character
 * none of them has a glyph for. That gives the same glyphs only while
 * fontconfig's own order puts those families before every other installed
 * face for each character they cover. This test asks fontconfig's full
 * configuration, as the machine has it, for that order.
 */
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct ConfigRelease {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternRelease {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetRelease {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// The families of the renderer's narrowed set, the first ones in the
// order its family list names them.
const std::vector<std::string> k_listed = {"Noto Sans", "Noto Sans Arabic UI", "Noto Sans Arabic",
                                           "Noto Sans Thai UI", "Noto Sans Thai"};
const std::set<std::string> k_narrowed = {"Noto Sans",         "Noto Sans Arabic UI", "Noto Sans Arabic",
                                          "Noto Sans Thai UI", "Noto Sans Thai",      "Noto Sans CJK SC",
                                          "Noto Sans CJK JP",  "Noto Sans CJK KR",    "Noto Sans CJK TC",
                                          "Noto Sans CJK HK",  "DejaVu Sans"};

bool in_narrowed_set(FcPattern* font) {
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        if (k_narrowed.count(reinterpret_cast<const char*>(family)))
            return true;
    return false;
}

bool covers(FcPattern* font, FcChar32 c) {
    FcCharSet* chars = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, c);
}

// The file and the face in it.
std::string name_of(FcPattern* font) {
    FcChar8* file = nullptr;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch ? reinterpret_cast<const char*>(file)
                                                                         : "?") +
           std::string(" #") + std::to_string(index);
}

} // namespace

TEST(FontSet, TheNarrowedFamiliesComeFirstForEveryCharacterTheyCover) {
    std::unique_ptr<FcConfig, ConfigRelease> config(FcInitLoadConfigAndFonts());
    ASSERT_TRUE(config);
    // Latin, accented Latin, Cyrillic, Greek, Arabic and its digits, Thai,
    // kana, Han, hangul, Hebrew, Devanagari, symbols and punctuation.
    const FcChar32 characters[] = {'A',    'g',    '7',    0x00e9, 0x0416, 0x03a9, 0x0628, 0x0661, 0x0e2a,
                                   0x3042, 0x30c7, 0x4f60, 0xc548, 0x05e9, 0x0928, 0x20b9, 0x2605, 0x2192,
                                   0x2026, 0x00b0, 0x2122, 0x221e, 0x25cf, 0x2713, 0xff0c, 0x060c};
    for (const char* cjk : {"Noto Sans CJK SC", "Noto Sans CJK JP", "Noto Sans CJK KR"})
        for (const char* lang : {"en", "ja", "th", "ar", "zh-tw", "zh-hk"})
            for (int weight : {FC_WEIGHT_REGULAR, FC_WEIGHT_BOLD}) {
                SCOPED_TRACE(std::string(cjk) + " " + lang + " weight " + std::to_string(weight));
                std::unique_ptr<FcPattern, PatternRelease> pattern(FcPatternCreate());
                for (const std::string& family : k_listed)
                    FcPatternAddString(pattern.get(), FC_FAMILY,
                                       reinterpret_cast<const FcChar8*>(family.c_str()));
                for (const char* family : {cjk, "DejaVu Sans", "sans-serif"})
                    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
                FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
                FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, 20);
                FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang));
                FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
                FcDefaultSubstitute(pattern.get());
                FcResult result = FcResultNoMatch;
                std::unique_ptr<FcFontSet, FontSetRelease> sorted(
                    FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
                ASSERT_TRUE(sorted);
                for (FcChar32 c : characters) {
                    FcPattern* first = nullptr;
                    FcPattern* first_narrowed = nullptr;
                    for (int i = 0; i < sorted->nfont; ++i) {
                        FcPattern* font = sorted->fonts[i];
                        if (!covers(font, c))
                            continue;
                        if (!first)
                            first = font;
                        if (in_narrowed_set(font)) {
                            first_narrowed = font;
                            break;
                        }
                    }
                    char code[16];
                    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
                    SCOPED_TRACE(code);
                    if (first_narrowed) {
                        EXPECT_EQ(name_of(first), name_of(first_narrowed));
                    }
                }
            }
}
