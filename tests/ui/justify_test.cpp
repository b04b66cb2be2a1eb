/*
 * Justified text: greedy breaking by measured widths, full lines that end
 * exactly at the width, the last line left plain, white space runs, long
 * words, right to left, and a call without text.
 */
#include "ui_fixture.h"

#include "ui/justify.h"

#include <cmath>
#include <stdexcept>

namespace uitest {
namespace {

using ui::justify::JustifyOptions;

// Lays out texts with the justifier and reads the result back as words with their left and right
// edges. The justifier makes one text object per word, in reading order, so the tests can rebuild
// lines from equal heights and compare gaps with the measured width of a space. Distances that
// come from sums are compared within 1e-9.
class JustifyTest : public UiTest {
  protected:
    struct Word {
        std::string text;
        // Edges as drawn, the group standing at its origin; y is the word's middle, not its top.
        double left, right, y;
    };
    // Expects each child to be a text object, since the cast is used without a check.
    static std::vector<Word> words(const ui::justify::Justified& j) {
        std::vector<Word> out;
        for (const auto& child : j.group->children()) {
            auto t = std::dynamic_pointer_cast<TextObject>(child);
            Bounds b = t->contentBounds();
            out.push_back({t->text(), b.xMin, b.xMax, t->y});
        }
        return out;
    }
    // The size must match the fontSize of the options, or the measured space will not fit the
    // gaps; 20 is what most callers use.
    static double width_of(const std::string& s, double size = 20) {
        return measure_text(s, system_font, size, 0, TextAlign::left).width;
    }
};

TEST_F(JustifyTest, DefaultsAreWrittenIntoTheOptions) {
    JustifyOptions o;
    o.text = "Hello";
    // The options are changed by the call: fields left empty hold the values that were used
    // afterwards.
    auto j = ui::justify::justifyFull(o);
    EXPECT_DOUBLE_EQ(*o.maxWidth, 768);
    EXPECT_EQ(*o.font, system_font);
    EXPECT_DOUBLE_EQ(*o.fontSize, 12);
    EXPECT_DOUBLE_EQ(o.fillColor->r, 1);
    auto w = words(j);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_DOUBLE_EQ(j.group->children()[0]->fill.top.g, 1);
}

TEST_F(JustifyTest, OneLineIsNotStretched) {
    JustifyOptions o;
    o.text = "one two three";
    o.fontSize = 20;
    o.maxWidth = 600;
    auto j = ui::justify::justifyFull(o);
    auto w = words(j);
    ASSERT_EQ(w.size(), 3u);
    double space = width_of(" ");
    double lh = j.group->children()[0]->height();
    EXPECT_DOUBLE_EQ(w[0].left, 0);
    EXPECT_NEAR(w[1].left, w[0].right + space, 1e-9);
    EXPECT_NEAR(w[2].left, w[1].right + space, 1e-9);
    // The height is the lines plus half a line, so 1.5 line heights for a single line.
    EXPECT_DOUBLE_EQ(j.height, 1.5 * lh);
    EXPECT_DOUBLE_EQ(w[0].y, lh / 2);
}

TEST_F(JustifyTest, FullLinesEndExactlyAtTheWidth) {
    const std::string text =
        "Pelun keeps the diary of the cycle on this device and shows the days ahead as the "
        "calendar predicts them, line after line of words that must be spread evenly.";
    // Right to left is the mirror image: the first word touches the right edge at 300 and full
    // lines end at 0.
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        JustifyOptions o;
        o.text = text;
        o.fontSize = 20;
        o.maxWidth = 300;
        o.rtl = rtl;
        auto j = ui::justify::justifyFull(o);
        auto w = words(j);
        double lh = j.group->children()[0]->height();
        // Group words by line.
        std::vector<std::vector<Word>> lines;
        for (const auto& word : w) {
            // Words of one line share their y, so a change of y begins a new line. This relies on
            // the children coming line by line.
            if (lines.empty() || std::abs(lines.back().front().y - word.y) > 1e-9)
                lines.emplace_back();
            lines.back().push_back(word);
        }
        // Guarantees at least two full lines besides the last one.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_DOUBLE_EQ(j.height, (double(lines.size()) + 0.5) * lh);
        const double space = width_of(" ");
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& line = lines[i];
            // The middle of line i: half a line height for the first, 2.5 line heights for the
            // third.
            EXPECT_NEAR(line.front().y, lh / 2 + double(i) * lh, 1e-9);
            bool last = i + 1 == lines.size();
            if (!rtl) {
                EXPECT_DOUBLE_EQ(line.front().left, 0);
                if (!last) {
                    // The first word is fixed at 0, so the whole slack must have gone into the
                    // gaps between words.
                    EXPECT_NEAR(line.back().right, 300, 1e-9);
                }
            } else {
                EXPECT_DOUBLE_EQ(line.front().right, 300);
                if (!last) {
                    EXPECT_NEAR(line.back().left, 0, 1e-9);
                }
            }
            // Greedy: the next line's first word would not have fitted.
            if (!last) {
                // The line's natural width, each word followed by one unstretched space. With 250
                // used, a next word of 60 would need 310 and rightly went down a line.
                double used = 0;
                for (const auto& word : line)
                    used += (word.right - word.left) + space;
                const auto& next = lines[i + 1].front();
                EXPECT_GT(used + (next.right - next.left), 300);
            }
            // The last line keeps plain spaces; with a single word there is no gap to measure.
            if (last && line.size() > 1) {
                double gap = rtl ? line[0].left - line[1].right : line[1].left - line[0].right;
                EXPECT_NEAR(gap, space, 1e-9);
            }
        }
    }
}

TEST_F(JustifyTest, WhiteSpaceRunsCountAsOneSpace) {
    auto place = [](const std::string& text) {
        JustifyOptions o;
        o.text = text;
        o.fontSize = 20;
        o.maxWidth = 200;
        auto j = ui::justify::justifyFull(o);
        std::vector<std::pair<double, double>> out;
        for (const auto& w : j.group->children())
            out.emplace_back(w->x, w->y);
        // Positions and height are compared exactly further down, which works because equal words
        // go through equal arithmetic.
        return std::pair{out, j.height};
    };
    auto plain = place("alpha beta gamma delta epsilon");
    // Covers runs of spaces, tabs and line breaks, and spaces at either end, which must not
    // produce an empty word or shift the first one.
    for (const char* text : {"alpha   beta gamma delta epsilon", "alpha\tbeta\n\ngamma  delta\r\nepsilon",
                             "  alpha beta gamma delta epsilon  "}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(place(text), plain);
    }
}

TEST_F(JustifyTest, ALongWordStandsAlone) {
    JustifyOptions o;
    o.text = "a Supercalifragilisticexpialidocious b";
    o.fontSize = 20;
    o.maxWidth = 120;
    auto j = ui::justify::justifyFull(o);
    auto w = words(j);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_LT(w[0].y, w[1].y);
    EXPECT_LT(w[1].y, w[2].y);
    EXPECT_DOUBLE_EQ(w[1].left, 0);
    // A word wider than the line is neither split nor shrunk but runs past 120, and its neighbours
    // go on lines of their own.
    EXPECT_GT(w[1].right, 120);
    EXPECT_DOUBLE_EQ(w[2].left, 0);
}

TEST_F(JustifyTest, ArabicRightToLeft) {
    JustifyOptions o;
    o.text = "هذا نص عربي قصير يملأ السطر ثم يبدأ سطر جديد عند الحاجة إلى ذلك";
    o.fontSize = 24;
    o.maxWidth = 260;
    o.rtl = true;
    auto j = ui::justify::justifyFull(o);
    auto w = words(j);
    ASSERT_GE(w.size(), 10u);
    EXPECT_EQ(w[0].text, "هذا");
    EXPECT_DOUBLE_EQ(w[0].right, 260);
    // The second word in reading order lies to the left of the first, with a gap between them.
    EXPECT_LT(w[1].right, w[0].left);
    // Checks that the font has a glyph for each letter, so that the widths are those of real
    // Arabic text.
    EXPECT_EQ(count_missing_glyphs(o.text.value(), system_font), 0);
}

TEST_F(JustifyTest, TextIsRequired) {
    JustifyOptions o;
    try {
        ui::justify::justifyFull(o);
        // Reached only if the call did not throw.
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "No text specified.");
    }
    // A blank text is no error, unlike a missing one. It gives no words and height 0, without the
    // extra half line that other texts get.
    for (const char* blank : {"", "   ", "\n\t"}) {
        SCOPED_TRACE(blank);
        JustifyOptions b;
        b.text = blank;
        auto j = ui::justify::justifyFull(b);
        EXPECT_EQ(j.group->numChildren(), 0);
        EXPECT_DOUBLE_EQ(j.height, 0);
    }
}

} // namespace
} // namespace uitest
