/*
 * Image files for the renderer: PNG read and written through Cairo, JPEG
 * through libjpeg, the pixel size read from a file's header, and caches of
 * decoded, tinted and mask surfaces keyed by path. Every cache entry records
 * the file's modification time and size, so a file rewritten by the app (a
 * photo, a saved capture) is read again. Private to the render folder.
 */
#pragma once

#include "platform/render/handles.h"

#include <cstdint>
#include <string>
#include <unordered_set>

namespace platform::render_detail {

// Reads a PNG or JPEG (told apart by their first bytes) into a premultiplied
// ARGB32 surface; null when the file is missing, damaged or too large.
SurfacePtr decode_image_file(const std::string& path);

// Pixel size from the file's header, without decoding the pixels. Cached.
bool cached_image_size(const std::string& path, int& width, int& height);

// The decoded image, shared with the cache; null when unreadable.
SharedSurface cached_image(const std::string& path);
// The image with its colours multiplied by (r, g, b) on the 0-255 scale.
SharedSurface cached_tinted_image(const std::string& path, int r, int g, int b);
// A picture (the surface cached under key) halved level times, for drawing
// pictures much smaller than their files without aliasing; level 0 gives
// base itself.
SharedSurface cached_reduced(const std::string& key, const std::string& path, const SharedSurface& base,
                             int level);
// The picture decoded for drawing at `scale` device pixels per file pixel
// (the larger of its two axes), shared with the cache: a JPEG drawn at under
// full size is decoded at the fewest eighths of its size that still give a
// pixel per drawn pixel. opaque tells whether every pixel is opaque.
SharedSurface decoded_for_drawn_scale(const std::string& path, double scale, bool& opaque);

// Copies of pictures scaled once for the place they are drawn at, kept in
// the decoded-image cache and counted against its budget. keep_scaled_image
// stores one under key and lets the decoded picture (drawn at `scale`) go
// from the cache, as only the copy is drawn; find_scaled_image gives it back, or nothing
// once the file has changed. `frame` is the screen's frame that drew the copy
// (see drop_copies_not_drawn_by); a look-up that does not draw passes 0.
struct ScaledSurface {
    SharedSurface surface;
    bool opaque = false; // every pixel is opaque
};
void keep_scaled_image(const std::string& key, const std::string& path, double scale, SharedSurface copy,
                       bool opaque, std::uint64_t frame);
ScaledSurface find_scaled_image(const std::string& key, const std::string& path, std::uint64_t frame = 0);

// Copies of smaller pictures drawn at their place on the screen, at the
// pixel size and the sub-pixel offset they are drawn at, so that a frame
// that draws them again only blends the copy in (see the painter's
// draw_kept_copy). Kept apart from the decoded pictures, which other places
// still draw from; find_drawn_copy gives nothing once the file has changed.
// `frame` counts the screen's frames: room_for_drawn_copy tells whether a
// copy of so many bytes can be kept without dropping one the frame draws.
bool room_for_drawn_copy(std::size_t bytes, std::uint64_t frame);
void keep_drawn_copy(const std::string& key, const std::string& path, SharedSurface copy,
                     std::uint64_t frame);
SharedSurface find_drawn_copy(const std::string& key, const std::string& path, std::uint64_t frame);
// Drops the screen's copies (the drawn copies and the scaled ones) that
// `frame` did not draw, of files no picture of the stage shows (`shown`),
// drawn last by a screen that is gone: neither the current screen, which
// keeps its copies while it takes its view down for a change, nor the one
// it covers (see next_screen). A screen under a pop-up still shows its
// pictures and keeps its copies too. `frame` 0 stands for none, between
// frames. Tells whether it dropped any.
bool drop_copies_not_drawn_by(std::uint64_t frame, const std::unordered_set<std::string>& shown);
// Another screen has taken the place of the current one; `covered` tells
// whether the one before stays only covered (it shows again later) or is
// gone.
void next_screen(bool covered);
// Whether a copy of a picture of that file is kept.
bool keeps_copies_of(const std::string& path);

// The picture at half its size (rounded up), each pixel the average of four.
SharedSurface halved(const SharedSurface& larger);

// An A8 surface whose alpha is the luminance of the image (transparent
// parts count as black), for group masks.
SharedSurface cached_mask(const std::string& path);

void clear_image_caches();

// Writers for premultiplied ARGB32 pixels (a row every stride_pixels). The
// picture is encoded in memory and written through the file layer's one
// write path: a temporary file next to path moved into place, so a failed
// write leaves an older file intact, and the file is the user's alone (0600)
// whatever the umask. A missing folder is a failure: the caller makes it.
bool write_png_file(const std::uint32_t* pixels, int width, int height, int stride_pixels,
                    const std::string& path);
// JPEG has no alpha: the pixels are composed over black, as the screen is.
bool write_jpeg_file(const std::uint32_t* pixels, int width, int height, int stride_pixels,
                     const std::string& path, double quality);

} // namespace platform::render_detail
