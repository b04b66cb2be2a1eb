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
// once the file has changed.
struct ScaledSurface {
    SharedSurface surface;
    bool opaque = false; // every pixel is opaque
};
void keep_scaled_image(const std::string& key, const std::string& path, double scale, SharedSurface copy,
                       bool opaque);
ScaledSurface find_scaled_image(const std::string& key, const std::string& path);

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
