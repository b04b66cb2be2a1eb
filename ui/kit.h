/*
 * Shared helpers of the UI kit: the geometry of the visible area as the
 * controls read it, the theme checks, the colour conversions and the few
 * run-time values that the kit itself keeps (the last back-button arrow, the
 * text-size factor of list headers). Everything here runs on the app's one
 * thread.
 */
#pragma once

#include "core/theme.h"
#include "platform/display/display.h"

#include <cstddef>
#include <functional>
#include <string>

namespace ui {

// Values the kit keeps for the whole app.
struct KitGlobals {
    // Text-size factor of the list view's category headers; the day screen
    // and the settings hub set it, 1 until then.
    double font_resize = 1;
    // The y of the navigation bar on every screen.
    double movenavbarfromtop = 40;
    // The arrow image that the latest back button made.
    platform::ImagePtr backBtn;
    // The day key of the day the screens show, for controls whose default
    // depends on it; without a hook it is today from the preference mirrors.
    std::function<std::string()> shown_day_key;
};
KitGlobals& kit();

// The longest texts that the short text fields take, in characters: room
// for every value that such a field holds. A passcode and a password are
// typed (the community's passwords have 8 to 31 characters); an e-mail
// address has at most 254 characters; a name (of a user, a nickname, a
// symptom) is a word or a few; a backup id has 16 characters or more (the
// app proposes 20); a phone number with its spacing fits in 32. Longer
// texts that were stored before stay whole.
inline constexpr std::size_t k_passcode_length = 64;
inline constexpr std::size_t k_address_length = 254;
inline constexpr std::size_t k_name_length = 64;
inline constexpr std::size_t k_backup_id_length = 64;
inline constexpr std::size_t k_phone_length = 32;

// Geometry of the visible content area (content units).
double content_width();
double min_vis_x();
double min_vis_y();
double visible_width();  // _W
double visible_height(); // _H
// Content width less visible content width (0 under stretched scaling).
double overhang();
// 1.333 / (pixel height / pixel width): image heights are multiplied by it
// so that pictures keep their shape on the stretched canvas.
double unstretch_scale();

// True when the active theme is the flat modern theme.
bool is_theme50();
// The image folder of the flat modern theme: "graphics/theme50/".
std::string theme50_folder();
// The colour roles of the flat modern theme; all black until that theme has been set.
const core::DerirColours& derir();
// The language number in force, 0 when it is no number.
int active_language();

platform::Rgba rgba(const core::Colour& c);
platform::Rgba rgba(const std::optional<core::Colour>& c, platform::Rgba fallback = {0, 0, 0, 255});
// Solid fill and tint of an object from a theme colour.
void fill_with(platform::DisplayObject& obj, const core::Colour& c);
void fill_with(platform::DisplayObject& obj, const std::optional<core::Colour>& c);

// Moves two texts stacked in a row (a title over its subtitle) apart,
// evenly, until their glyphs lie at least gap units apart: a large text
// factor (the tall phones) or tall glyphs (Arabic) would make them touch.
void keep_apart(platform::TextObject& upper, platform::TextObject& lower, double gap = 2);
// The space between the glyphs of a text and those of the text below it
// (negative where they overlap).
double text_gap(const platform::TextObject& upper, const platform::TextObject& lower);

} // namespace ui
