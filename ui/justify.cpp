/*
 * Justified text: greedy line breaking on measured word widths.
 */
#include "ui/justify.h"

#include "platform/render/render.h"
#include "ui/kit.h"

#include <stdexcept>
#include <vector>

namespace ui::justify {

using namespace platform;

namespace {

// The width sum covers the words alone, without spaces, so that the spare room can be shared out
// later. A line becomes full only when another one follows it, which leaves the last line with
// normal spacing.
struct Line {
    std::vector<TextPtr> words;
    double width_sum = 0;
    bool full = false;
};

// Only ASCII white space separates words. The bytes of multi-byte UTF-8 characters never match, so
// such characters stay whole and a no-break space does not split a word.
bool is_space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::string current;
    for (char ch : text) {
        if (is_space(static_cast<unsigned char>(ch))) {
            // Runs of white space, and those at either end of the text, yield no empty words.
            if (!current.empty())
                words.push_back(std::move(current));
            current.clear();
        } else {
            current += ch;
        }
    }
    if (!current.empty())
        words.push_back(std::move(current));
    return words;
}

} // namespace

Justified justifyFull(JustifyOptions& options, Group* parent) {
    if (!options.text)
        throw std::invalid_argument("No text specified.");
    if (!options.maxWidth)
        options.maxWidth = content_width();
    if (!options.font)
        options.font = system_font;
    if (!options.fontSize)
        options.fontSize = 12;
    if (!options.fillColor)
        options.fillColor = Rgba{1, 1, 1, 255};
    const double max_width = *options.maxWidth;

    Justified result;
    result.group = Display::newGroup(parent);
    auto words = split_words(*options.text);
    if (words.empty())
        return result;

    double space = measure_text(" ", *options.font, *options.fontSize, 0, TextAlign::left).width;
    std::vector<Line> lines;
    // A start value beyond any practical width makes the first word open the first line, so the
    // list is never empty when a word is added.
    double running = 99999999;
    for (const auto& word : words) {
        TextOptions t;
        t.text = word;
        t.font = *options.font;
        t.fontSize = *options.fontSize;
        auto obj = Display::newText(result.group.get(), t);
        obj->fill = Paint::solid(*options.fillColor);
        obj->anchorX = 0;
        obj->anchorY = 0.5;
        double w = obj->width();
        // The running width already includes a space after each placed word. With a maximum of
        // 100, a space of 5 and words of 40, 50 and 20, the second fits at 95, but the third would
        // reach 120 and starts a new line. A word wider than the maximum gets a line of its own
        // and sticks out.
        if (running + w > max_width) {
            if (!lines.empty())
                lines.back().full = true;
            running = 0;
            lines.emplace_back();
        }
        lines.back().words.push_back(obj);
        lines.back().width_sum += w;
        running += w + space;
    }

    // The first word's height serves for every line, which keeps the line spacing even.
    const double line_height = lines.front().words.front()->height();
    double centre = line_height / 2;
    for (const auto& line : lines) {
        double gap = space;
        // A lone word has no gap to stretch, and the test also avoids a division by zero. In the
        // example above, the words of 40 and 50 leave 10 units for their single gap.
        if (line.full && line.words.size() > 1)
            gap = (max_width - line.width_sum) / static_cast<double>(line.words.size() - 1);
        double edge = options.rtl ? max_width : 0;
        for (const auto& word : line.words) {
            double w = word->width();
            // Words are anchored at their left edge, so from the right the width is taken off
            // before placing. In the same example the first word lands at 60 and the second at 0.
            if (options.rtl) {
                word->x = edge - w;
                edge = word->x - gap;
            } else {
                word->x = edge;
                edge = word->x + w + gap;
            }
            word->y = centre;
        }
        centre += line_height;
    }
    // Half a line is added below the text: three lines of 20 give 70.
    result.height = (static_cast<double>(lines.size()) + 0.5) * line_height;
    return result;
}

} // namespace ui::justify
