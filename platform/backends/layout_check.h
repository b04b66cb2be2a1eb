/*
 * The layout check of the driver (`expect layout`): reads the display tree
 * and a picture of the screen the way a person reads the screen, and names
 * every visible text that cannot be read as it stands. A text fails when its
 * glyphs run outside the screen, when they overlap the glyphs of another
 * visible text, when an opaque object drawn after it covers them (the ad
 * banner, a bar, an icon), or when its colour stands out from what lies
 * behind it by less than 3:1 (the minimum contrast for large text). Hidden,
 * fully transparent and off-screen objects do not count, nor what a masked
 * group cuts away.
 */
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct LayoutAllowances {
    // Texts (the whole text, one of its lines, or the object's name) whose
    // colours are fixed on purpose: their contrast is not checked.
    std::set<std::string> contrast;
    // Pairs of a text colour and the colour behind it ("#fbfbfb", "#97d5e0",
    // as the messages name them)
    // fixed on purpose wherever they meet, such as a theme's label role on
    // its button role.
    std::set<std::pair<std::string, std::string>> colour_pairs;
};

// One line per problem, naming the texts and objects concerned; empty when
// the screen passes.
std::vector<std::string> layout_problems(const LayoutAllowances& allowances = {});

// The contrast ratio of two opaque colours (0-255 scale), 1 to 21.
double contrast_ratio(double r1, double g1, double b1, double r2, double g2, double b2);

} // namespace platform
