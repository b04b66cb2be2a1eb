/*
 * Drawing the display tree with Cairo and Pango, and the pictures taken of it:
 * the whole screen, a rectangle of it or one object, written as PNG or JPEG
 * at the device's pixel size. The rest of the platform measures texts and
 * reads image sizes through the functions here, so that only this folder
 * knows Cairo and Pango.
 */
#pragma once

#include "platform/display/display.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Premultiplied ARGB32 pixels, row by row (Cairo's image format).
struct Pixmap {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// The names under which the app asks for the platform's system fonts
// (native.systemFont and native.systemFontBold). Like every other font name
// they map onto the installed sans face; a name containing "Bold" is bold.
inline constexpr const char* system_font = "native.systemFont";
inline constexpr const char* system_font_bold = "native.systemFontBold";

// Measures a text in content units, wrapping at box_width when it is > 0.
// With a box width the width reported is the box width; the height is that
// of all lines. Drawing uses the same layout, so the two always agree.
TextSize measure_text(const std::string& text, const std::string& font, double size, double box_width,
                      TextAlign align);
// The lines a text is laid out in, in order, each without its line end.
std::vector<std::string> text_lines(const std::string& text, const std::string& font, double size,
                                    double box_width);
// The same lines with where each begins in the text and where it lies.
std::vector<TextLine> lay_out_lines(const std::string& text, const std::string& font, double size,
                                    double box_width);
// Where a text's glyphs are drawn, in the text's own coordinates: the ink
// rectangle of its layout placed as drawing places it, cut to the box height
// when one is set. Empty (zero size) for an empty text.
Bounds text_ink_bounds(const TextObject& text);
// Pixel size of a PNG or JPEG file; false when it cannot be read.
bool image_file_size(const std::string& path, double& width, double& height);

// Installs measure_text and image_file_size as the display tree's services.
void install_render_services();

// Renders the stage at the device's pixel size.
Pixmap render_screen();
// The same into a pixmap the caller keeps from frame to frame, so that its
// memory is reused (a window redraws this way).
void render_screen(Pixmap& into);
// Renders the part of the screen inside bounds (content units) at pixel size.
Pixmap render_bounds(const Bounds& bounds);
// Renders one object on a transparent background, at pixel size.
Pixmap render_object(const DisplayObject& object);

enum class ImageFormat { png, jpeg };
// Writes a pixmap; format from the argument. quality 0..1 for JPEG.
bool write_image(const Pixmap& pixmap, const std::string& path, ImageFormat format, double quality = 0.9);
// display.save: writes one object; the format follows the file name (".jpg"/".jpeg" → JPEG, else PNG).
bool save_object(const DisplayObject& object, const std::string& path, double quality = 0.9);
// The colour at a point of the screen (content units), 0-255 scale.
Rgba color_at(double x, double y);

// Reads a PNG or JPEG file into a pixmap; an empty pixmap when unreadable.
Pixmap read_image(const std::string& path);
// How many glyphs of text the installed fonts cannot show in the given font
// (0 when every character, of whatever script, has a face).
int count_missing_glyphs(const std::string& text, const std::string& font);
// Forgets the decoded images and shaped texts kept between frames.
void clear_render_caches();

// What became of the screen that another one has taken the place of: only
// covered by it (the new screen goes back to it) or gone.
enum class ScreenLeft { covered, gone };
// The scene manager tells the renderer of every change to another screen,
// once the new one is in place. The copies of pictures that the renderer
// keeps at their drawn size belong to the screen that drew them last: the
// current screen's stay while it is current, also once it has taken its
// view down for a change; a covered screen's stay while it is covered, so
// that its first frame when it shows again draws from them. The others go
// at the change, or once a frame has not drawn them, unless a picture on
// the stage shows their file.
void screen_changed(ScreenLeft left);
// Whether the renderer keeps a copy of a picture of that file (the path
// the image object resolved) at a drawn size.
bool keeps_copies_of(const std::string& path);

} // namespace platform
