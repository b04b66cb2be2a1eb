/*
 * Justified text (`justify.justifyFull`): breaks a text into lines of whole
 * words by their measured widths and spreads every line but the last over
 * the full width, one text object per word. Right to left, each line is laid
 * out from the right edge.
 */
#pragma once

#include "platform/display/display.h"

#include <optional>
#include <string>

namespace ui::justify {

// The options record; justifyFull writes the defaults into it.
struct JustifyOptions {
    std::optional<std::string> text;
    std::optional<double> maxWidth;          // default: the content width
    std::optional<std::string> font;         // default: the system font
    std::optional<double> fontSize;          // default: 12
    std::optional<platform::Rgba> fillColor; // default: grey 1 (near black)
    bool rtl = false;
};

struct Justified {
    platform::GroupPtr group; // one text object per word
    double height = 0;        // (lines + 1/2) x line height
};

// Throws std::invalid_argument("No text specified.") without a text. A text
// without any word gives an empty group and height 0.
Justified justifyFull(JustifyOptions& options, platform::Group* parent = nullptr);

} // namespace ui::justify
