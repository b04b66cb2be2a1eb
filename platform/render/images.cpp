/*
 * Reading and writing image files for the renderer, and the caches of
 * decoded pixels. PNG is read through Cairo and written here, its pixels
 * compressed by libdeflate at its fastest level; JPEG goes through libjpeg,
 * whose error handler jumps back to the function that started the work (it
 * is C and reports fatal errors no other way), so each JPEG coder keeps its
 * C++ objects in the frame that calls setjmp.
 */
#include "platform/render/images.h"

#include "platform/device/files.h"
#include "platform/render/cache.h"

#include <jpeglib.h>
#include <libdeflate.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace platform::render_detail {

namespace {

// Decoded images larger than this are refused rather than allocated.
constexpr int max_side = 16384;
constexpr std::int64_t max_pixels = 64LL * 1024 * 1024;

bool acceptable_size(long w, long h) {
    return w > 0 && h > 0 && w <= max_side && h <= max_side && std::int64_t(w) * h <= max_pixels;
}

// What identifies one version of a file: its modification time and size.
struct FileStamp {
    std::int64_t mtime = 0;
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

// One stat() call: every picture of every frame and every new image object
// asks for the stamp, so it costs one system call instead of three.
std::optional<FileStamp> stamp_of(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileStamp s;
    s.size = static_cast<std::uintmax_t>(st.st_size);
    s.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

std::vector<unsigned char> read_file(const std::string& path, std::size_t limit = SIZE_MAX) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::vector<unsigned char> data;
    std::array<char, 65536> chunk{};
    while (data.size() < limit) {
        const std::size_t want = std::min(chunk.size(), limit - data.size());
        in.read(chunk.data(), static_cast<std::streamsize>(want));
        const auto got = in.gcount();
        if (got <= 0)
            break;
        data.insert(data.end(), chunk.begin(), chunk.begin() + got);
    }
    return data;
}

enum class FileKind { unknown, png, jpeg };

FileKind sniff(const std::vector<unsigned char>& head) {
    static constexpr unsigned char png_sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (head.size() >= 8 && std::equal(png_sig, png_sig + 8, head.begin()))
        return FileKind::png;
    if (head.size() >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff)
        return FileKind::jpeg;
    return FileKind::unknown;
}

std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// libjpeg reports a fatal error by calling error_exit, which must not return.
struct JpegError {
    jpeg_error_mgr mgr{};
    std::jmp_buf jump{};
};

[[noreturn]] void jpeg_fail(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

void jpeg_quiet(j_common_ptr) {}

void install_error_handler(JpegError& err, jpeg_error_mgr*& slot) {
    slot = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.output_message = jpeg_quiet;
}

// Cairo's ARGB32 is a native-endian 32-bit word; libjpeg-turbo writes bytes.
constexpr J_COLOR_SPACE native_argb =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
constexpr J_COLOR_SPACE native_xrgb =
    std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

bool jpeg_size(const std::vector<unsigned char>& data, int& width, int& height) {
    jpeg_decompress_struct cinfo{};
    JpegError err;
    install_error_handler(err, cinfo.err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    width = static_cast<int>(cinfo.image_width);
    height = static_cast<int>(cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    return width > 0 && height > 0;
}

// Decodes at scale_eighths / 8 of the file's size (libjpeg scales while it
// decodes, which costs a fraction of a full decode and of its memory).
SurfacePtr decode_jpeg(const std::vector<unsigned char>& data, int scale_eighths = 8) {
    jpeg_decompress_struct cinfo{};
    JpegError err;
    // Only objects that stay untouched after setjmp live here; the CMYK row
    // buffer comes from libjpeg's own pool, which jpeg_destroy frees.
    cairo_surface_t* volatile surface = nullptr;
    install_error_handler(err, cinfo.err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (surface)
            cairo_surface_destroy(surface);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : native_argb;
    if (!acceptable_size(long(cinfo.image_width), long(cinfo.image_height))) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    cinfo.scale_num = static_cast<unsigned>(std::clamp(scale_eighths, 1, 8));
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    JSAMPARRAY cmyk_row = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                            JPOOL_IMAGE, cinfo.output_width * 4, 1)
                               : nullptr;
    const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        jpeg_destroy_decompress(&cinfo);
        cairo_surface_destroy(surface);
        return {};
    }
    unsigned char* base = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* dest = base + std::size_t(stride) * cinfo.output_scanline;
        JSAMPROW row = cmyk ? cmyk_row[0] : dest;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            // Adobe writes CMYK JPEGs inverted: each byte is 255 - ink.
            auto* out = reinterpret_cast<std::uint32_t*>(dest);
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = cmyk_row[0] + std::size_t(x) * 4;
                const std::uint32_t r = p[0] * p[3] / 255, g = p[1] * p[3] / 255, b = p[2] * p[3] / 255;
                out[x] = 0xff000000u | r << 16 | g << 8 | b;
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    cairo_surface_mark_dirty(surface);
    return SurfacePtr(surface);
}

// Cairo reads PNGs into ARGB32 or RGB24; the renderer wants ARGB32 always.
SurfacePtr as_argb32(SurfacePtr surface) {
    if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    if (cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_ARGB32)
        return surface;
    const int w = cairo_image_surface_get_width(surface.get()),
              h = cairo_image_surface_get_height(surface.get());
    SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    CairoPtr cr(cairo_create(out.get()));
    cairo_set_source_surface(cr.get(), surface.get(), 0, 0);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_flush(out.get());
    return out;
}

SurfacePtr decode_png(const std::string& path) {
    SurfacePtr s(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    if (!acceptable_size(cairo_image_surface_get_width(s.get()), cairo_image_surface_get_height(s.get())))
        return {};
    return as_argb32(std::move(s));
}

std::size_t surface_bytes(cairo_surface_t* s) {
    if (!s)
        return 64;
    return std::size_t(cairo_image_surface_get_stride(s)) * std::size_t(cairo_image_surface_get_height(s)) +
           64;
}

struct SizeEntry {
    FileStamp stamp;
    bool ok = false;
    int width = 0, height = 0;
};

struct SurfaceEntry {
    FileStamp stamp;
    SharedSurface surface;    // null: the file could not be decoded
    bool opaque = false;      // every pixel's alpha is 255 (known for scaled copies only)
    std::uint64_t frame = 0;  // the screen's copies: the frame that last drew it
    std::uint64_t screen = 0; // and the screen that frame showed (see next_screen)
};

// The screens counted by the changes between them: the copies a frame
// draws belong to the current one. covered is the one before when it is
// only covered by the current one (0 when it is gone).
struct Screens {
    std::uint64_t current = 1;
    std::uint64_t covered = 0;
};
Screens& screens() {
    static Screens s;
    return s;
}

// True when every pixel of an ARGB32 surface is opaque.
bool surface_opaque(cairo_surface_t* s) {
    if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(stride) * y);
        std::uint32_t alpha = 0xff000000u;
        for (int x = 0; x < w; ++x)
            alpha &= row[x];
        if (alpha != 0xff000000u)
            return false;
    }
    return true;
}

LruCache<SizeEntry>& size_cache() {
    static LruCache<SizeEntry> cache(4096);
    return cache;
}
LruCache<SurfaceEntry>& image_cache() {
    // Room for two or three full-size wallpapers besides the small pictures:
    // a larger budget kept every wallpaper a session had shown.
    static LruCache<SurfaceEntry> cache(std::size_t(40) << 20);
    return cache;
}
LruCache<SurfaceEntry>& tint_cache() {
    static LruCache<SurfaceEntry> cache(std::size_t(48) << 20);
    return cache;
}
LruCache<SurfaceEntry>& reduced_cache() {
    static LruCache<SurfaceEntry> cache(std::size_t(64) << 20);
    return cache;
}
LruCache<SurfaceEntry>& mask_cache() {
    static LruCache<SurfaceEntry> cache(std::size_t(32) << 20);
    return cache;
}
// The calendar keeps about fifty cell pictures of one to two hundred
// kilobytes each at their drawn size: the budget holds a phone's screen of
// them. Copies a frame still draws are never dropped for new ones (a
// larger screen would otherwise make and drop every copy in every frame);
// what does not fit is drawn directly.
LruCache<SurfaceEntry>& drawn_copy_cache() {
    static LruCache<SurfaceEntry> cache(std::size_t(7) << 20);
    return cache;
}

// Looks a derived surface up by key, building it from the decoded file when
// the entry is absent or older than the file.
template <class Build>
SharedSurface cached_surface(LruCache<SurfaceEntry>& cache, const std::string& key, const std::string& path,
                             Build build) {
    auto stamp = stamp_of(path);
    if (!stamp) {
        cache.erase(key);
        return {};
    }
    if (auto* e = cache.find(key); e && e->stamp == *stamp)
        return e->surface;
    SharedSurface s = build();
    cache.put(key, SurfaceEntry{*stamp, s, false}, surface_bytes(s.get()));
    return s;
}

} // namespace

SharedSurface halved(const SharedSurface& larger) {
    if (!larger)
        return {};
    const int w = cairo_image_surface_get_width(larger.get()),
              h = cairo_image_surface_get_height(larger.get());
    if (w <= 1 && h <= 1)
        return larger;
    SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (w + 1) / 2, (h + 1) / 2));
    if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    CairoPtr cr(cairo_create(out.get()));
    // At exactly half size each bilinear sample falls between four
    // pixels, so this is their average.
    cairo_scale(cr.get(), double((w + 1) / 2) / w, double((h + 1) / 2) / h);
    cairo_set_source_surface(cr.get(), larger.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_flush(out.get());
    return share_surface(out.release());
}

SurfacePtr decode_image_file(const std::string& path) {
    const auto head = read_file(path, 24);
    switch (sniff(head)) {
    case FileKind::png:
        // The header tells the size; a picture too large is refused before
        // any pixel memory is taken for it.
        if (head.size() < 24 || !acceptable_size(long(be32(&head[16])), long(be32(&head[20]))))
            return {};
        return decode_png(path);
    case FileKind::jpeg:
        return decode_jpeg(read_file(path));
    case FileKind::unknown:
        break;
    }
    return {};
}

bool cached_image_size(const std::string& path, int& width, int& height) {
    auto stamp = stamp_of(path);
    if (!stamp) {
        size_cache().erase(path);
        return false;
    }
    auto* e = size_cache().find(path);
    if (!e || e->stamp != *stamp) {
        SizeEntry entry{*stamp, false, 0, 0};
        const auto head = read_file(path, 32);
        switch (sniff(head)) {
        case FileKind::png:
            if (head.size() >= 24 && std::equal(head.begin() + 12, head.begin() + 16, "IHDR")) {
                const std::uint32_t w = be32(&head[16]), h = be32(&head[20]);
                entry.ok = acceptable_size(long(w), long(h));
                entry.width = static_cast<int>(w);
                entry.height = static_cast<int>(h);
            }
            break;
        case FileKind::jpeg:
            entry.ok = jpeg_size(read_file(path), entry.width, entry.height) &&
                       acceptable_size(entry.width, entry.height);
            break;
        case FileKind::unknown:
            break;
        }
        e = &size_cache().put(path, entry, 1);
    }
    if (!e->ok)
        return false;
    width = e->width;
    height = e->height;
    return true;
}

SharedSurface cached_image(const std::string& path) {
    return cached_surface(image_cache(), path, path, [&] {
        SurfacePtr s = decode_image_file(path);
        return s ? share_surface(s.release()) : SharedSurface{};
    });
}

namespace {

// The fewest eighths of a JPEG's size that still give at least one decoded
// pixel per drawn pixel along both axes, among 1, 2, 4 and 8: libjpeg-turbo
// decodes at those sizes with its fast transforms, and at the sizes between
// them more slowly than it decodes the whole picture (7/8 of the sunrise
// wallpaper took twice as long as all of it). A picture drawn larger than
// its file is decoded whole. The cache holds a picture decoded smaller under
// a key of its own, so that a whole one is never mistaken for it.
int eighths_for(double scale) {
    int eighths = 8;
    if (std::isfinite(scale) && scale > 0)
        while (eighths > 1 && scale <= (eighths / 2) / 8.0)
            eighths /= 2;
    return eighths;
}

std::string decoded_key(const std::string& path, bool jpeg, double scale) {
    const int eighths = jpeg ? eighths_for(scale) : 8;
    return eighths == 8 ? path : path + "\n/" + std::to_string(eighths);
}

bool is_jpeg(const std::string& path) {
    return sniff(read_file(path, 3)) == FileKind::jpeg;
}

} // namespace

SharedSurface decoded_for_drawn_scale(const std::string& path, double scale, bool& opaque) {
    opaque = false;
    const bool jpeg = is_jpeg(path);
    const std::string key = decoded_key(path, jpeg, scale);
    SharedSurface s = cached_surface(image_cache(), key, path, [&]() -> SharedSurface {
        SurfacePtr d = jpeg ? decode_jpeg(read_file(path), eighths_for(scale)) : decode_image_file(path);
        return d ? share_surface(d.release()) : SharedSurface{};
    });
    // JPEG has no transparency: every decoded pixel is opaque.
    opaque = s && (jpeg || surface_opaque(s.get()));
    return s;
}

void keep_scaled_image(const std::string& key, const std::string& path, double scale, SharedSurface copy,
                       bool opaque, std::uint64_t frame) {
    auto stamp = stamp_of(path);
    if (!stamp || !copy)
        return;
    image_cache().erase(decoded_key(path, is_jpeg(path), scale));
    image_cache().erase(path);
    const std::size_t cost = surface_bytes(copy.get());
    image_cache().put(key, SurfaceEntry{*stamp, std::move(copy), opaque, frame, screens().current}, cost);
}

bool room_for_drawn_copy(std::size_t bytes, std::uint64_t frame) {
    if (drawn_copy_cache().fits(bytes))
        return true;
    const SurfaceEntry* oldest = drawn_copy_cache().least_recent();
    return oldest && oldest->frame != frame;
}

void keep_drawn_copy(const std::string& key, const std::string& path, SharedSurface copy,
                     std::uint64_t frame) {
    auto stamp = stamp_of(path);
    if (!stamp || !copy)
        return;
    const std::size_t cost = surface_bytes(copy.get());
    drawn_copy_cache().put(key, SurfaceEntry{*stamp, std::move(copy), false, frame, screens().current}, cost);
}

SharedSurface find_drawn_copy(const std::string& key, const std::string& path, std::uint64_t frame) {
    auto stamp = stamp_of(path);
    if (!stamp)
        return {};
    if (auto* e = drawn_copy_cache().find(key); e && e->stamp == *stamp) {
        e->frame = frame;
        e->screen = screens().current;
        return e->surface;
    }
    return {};
}

bool drop_copies_not_drawn_by(std::uint64_t frame, const std::unordered_set<std::string>& shown) {
    // Among the decoded pictures only the screen's copies have a frame.
    // Their keys begin with the picture's file.
    const Screens& s = screens();
    const auto stale = [&](const std::string& key, const SurfaceEntry& e) {
        return e.frame != 0 && e.frame != frame && e.screen != s.current && e.screen != s.covered &&
               !shown.contains(key.substr(0, key.find('\n')));
    };
    const std::size_t dropped = drawn_copy_cache().erase_if(stale) + image_cache().erase_if(stale);
    return dropped > 0;
}

void next_screen(bool covered) {
    Screens& s = screens();
    s.covered = covered ? s.current : 0;
    ++s.current;
}

bool keeps_copies_of(const std::string& path) {
    const auto of_path = [&](const std::string& key, const SurfaceEntry& e) {
        return e.frame != 0 && key.substr(0, key.find('\n')) == path;
    };
    return drawn_copy_cache().any_of(of_path) || image_cache().any_of(of_path);
}

ScaledSurface find_scaled_image(const std::string& key, const std::string& path, std::uint64_t frame) {
    auto stamp = stamp_of(path);
    if (!stamp)
        return {};
    if (auto* e = image_cache().find(key); e && e->stamp == *stamp) {
        if (frame != 0) {
            e->frame = frame;
            e->screen = screens().current;
        }
        return {e->surface, e->opaque};
    }
    return {};
}

SharedSurface cached_tinted_image(const std::string& path, int r, int g, int b) {
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    const std::string key =
        path + '\n' + std::to_string(r) + ',' + std::to_string(g) + ',' + std::to_string(b);
    return cached_surface(tint_cache(), key, path, [&]() -> SharedSurface {
        SharedSurface src = cached_image(path);
        if (!src)
            return {};
        const int w = cairo_image_surface_get_width(src.get()), h = cairo_image_surface_get_height(src.get());
        SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS)
            return {};
        cairo_surface_flush(src.get());
        const int ss = cairo_image_surface_get_stride(src.get()),
                  ds = cairo_image_surface_get_stride(out.get());
        const unsigned char* sp = cairo_image_surface_get_data(src.get());
        unsigned char* dp = cairo_image_surface_get_data(out.get());
        // Premultiplied channels stay below alpha when scaled down, so the
        // result is still valid premultiplied data.
        for (int y = 0; y < h; ++y) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(sp + std::size_t(ss) * y);
            auto* o = reinterpret_cast<std::uint32_t*>(dp + std::size_t(ds) * y);
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = in[x];
                const std::uint32_t pr = ((p >> 16) & 0xff) * std::uint32_t(r) / 255;
                const std::uint32_t pg = ((p >> 8) & 0xff) * std::uint32_t(g) / 255;
                const std::uint32_t pb = (p & 0xff) * std::uint32_t(b) / 255;
                o[x] = (p & 0xff000000u) | pr << 16 | pg << 8 | pb;
            }
        }
        cairo_surface_mark_dirty(out.get());
        return share_surface(out.release());
    });
}

SharedSurface cached_reduced(const std::string& key, const std::string& path, const SharedSurface& base,
                             int level) {
    if (level <= 0 || !base)
        return base;
    const std::string reduced_key = key + "\n@" + std::to_string(level);
    return cached_surface(reduced_cache(), reduced_key, path, [&]() -> SharedSurface {
        SharedSurface larger = cached_reduced(key, path, base, level - 1);
        if (!larger)
            return {};
        return halved(larger);
    });
}

SharedSurface cached_mask(const std::string& path) {
    return cached_surface(mask_cache(), path, path, [&]() -> SharedSurface {
        SharedSurface src = cached_image(path);
        if (!src)
            return {};
        const int w = cairo_image_surface_get_width(src.get()), h = cairo_image_surface_get_height(src.get());
        SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
        if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS)
            return {};
        cairo_surface_flush(src.get());
        const int ss = cairo_image_surface_get_stride(src.get()),
                  ds = cairo_image_surface_get_stride(out.get());
        const unsigned char* sp = cairo_image_surface_get_data(src.get());
        unsigned char* dp = cairo_image_surface_get_data(out.get());
        for (int y = 0; y < h; ++y) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(sp + std::size_t(ss) * y);
            unsigned char* o = dp + std::size_t(ds) * y;
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = in[x];
                // Rec. 601 luminance of the premultiplied colour, in 1/1000.
                const std::uint32_t lum =
                    (299 * ((p >> 16) & 0xff) + 587 * ((p >> 8) & 0xff) + 114 * (p & 0xff) + 500) / 1000;
                o[x] = static_cast<unsigned char>(std::min<std::uint32_t>(lum, 255));
            }
        }
        cairo_surface_mark_dirty(out.get());
        return share_surface(out.release());
    });
}

void clear_image_caches() {
    size_cache().clear();
    image_cache().clear();
    tint_cache().clear();
    reduced_cache().clear();
    mask_cache().clear();
    drawn_copy_cache().clear();
}

namespace {

// One row of premultiplied native-endian ARGB32 as straight RGBA bytes, the
// way Cairo writes its images: an opaque pixel keeps its colour, a
// transparent one becomes 0, and the others are divided by their alpha
// with rounding.
void unpremultiplied_row(const std::uint32_t* in, int width, unsigned char* out) {
    for (int x = 0; x < width; ++x, out += 4) {
        const std::uint32_t p = in[x];
        const std::uint32_t a = p >> 24;
        std::uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (a == 0) {
            r = g = b = 0;
        } else if (a != 255) {
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
        }
        out[0] = static_cast<unsigned char>(r);
        out[1] = static_cast<unsigned char>(g);
        out[2] = static_cast<unsigned char>(b);
        out[3] = static_cast<unsigned char>(a);
    }
}

// One row of opaque pixels as RGB bytes.
void opaque_row(const std::uint32_t* in, int width, unsigned char* out) {
    for (int x = 0; x < width; ++x, out += 3) {
        const std::uint32_t p = in[x];
        out[0] = static_cast<unsigned char>(p >> 16);
        out[1] = static_cast<unsigned char>(p >> 8);
        out[2] = static_cast<unsigned char>(p);
    }
}

bool all_opaque(const std::uint32_t* pixels, int width, int height, int stride_pixels) {
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + std::size_t(stride_pixels) * y;
        std::uint32_t alpha = 0xff000000u;
        for (int x = 0; x < width; ++x)
            alpha &= row[x];
        if (alpha != 0xff000000u)
            return false;
    }
    return true;
}

void put_u32(std::string& out, std::uint32_t v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

// A chunk: its length, type and data, and the CRC of type and data.
void put_chunk(std::string& out, const char* type, const void* data, std::size_t size) {
    put_u32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(static_cast<const char*>(data), size);
    put_u32(out, static_cast<std::uint32_t>(libdeflate_crc32(0, out.data() + start, size + 4)));
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// The PNG is put together here and its pixels compressed with libdeflate,
// which at its fastest level takes about two thirds of zlib's time at
// zlib's fastest, for a smaller file. Captures are written often and read
// once: no row filter (screens of flat colour compress well without one).
bool encode_png(std::string& out, const std::uint32_t* pixels, int width, int height, int stride_pixels) {
    // As Cairo does, a picture without transparency is written without alpha.
    const bool opaque = all_opaque(pixels, width, height, stride_pixels);
    const std::size_t row_bytes = 1 + std::size_t(width) * (opaque ? 3 : 4);
    const std::size_t raw_size = row_bytes * std::size_t(height);
    // Both buffers are written whole before they are read, so they are not
    // cleared first (for a screen of the phone that is some 14 MB less to
    // fill).
    auto raw = std::make_unique_for_overwrite<unsigned char[]>(raw_size);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = raw.get() + row_bytes * std::size_t(y);
        row[0] = 0; // the filter type: none
        const std::uint32_t* in = pixels + std::size_t(stride_pixels) * y;
        if (opaque)
            opaque_row(in, width, row + 1);
        else
            unpremultiplied_row(in, width, row + 1);
    }
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(1));
    if (!compressor)
        return false;
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), raw_size);
    auto packed = std::make_unique_for_overwrite<unsigned char[]>(bound);
    const std::size_t packed_size =
        libdeflate_zlib_compress(compressor.get(), raw.get(), raw_size, packed.get(), bound);
    if (packed_size == 0)
        return false;
    raw.reset();
    out.clear();
    out.reserve(packed_size + 64);
    out.append("\x89PNG\r\n\x1a\n", 8);
    unsigned char header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<unsigned char>(std::uint32_t(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<unsigned char>(std::uint32_t(height) >> (24 - 8 * i));
    }
    header[8] = 8;              // bits per channel
    header[9] = opaque ? 2 : 6; // RGB or RGBA
    // Compression, filter method and interlace: the standard ones, none.
    put_chunk(out, "IHDR", header, sizeof header);
    put_chunk(out, "IDAT", packed.get(), packed_size);
    put_chunk(out, "IEND", nullptr, 0);
    return true;
}

// libjpeg's quality 1 to 100 from 0 to 1 (0.9 when it is not a number).
int jpeg_quality(double quality) {
    return std::clamp(static_cast<int>(std::lround((quality == quality ? quality : 0.9) * 100)), 1, 100);
}

} // namespace

bool write_png_file(const std::uint32_t* pixels, int width, int height, int stride_pixels,
                    const std::string& path) {
    if (!pixels || width <= 0 || height <= 0 || stride_pixels < width || path.empty())
        return false;
    std::string encoded;
    if (!encode_png(encoded, pixels, width, height, stride_pixels))
        return false;
    return static_cast<bool>(write_file_at(path, encoded, 0600, MissingFolders::refuse));
}

bool write_jpeg_file(const std::uint32_t* pixels, int w, int h, int stride_pixels, const std::string& path,
                     double quality) {
    if (!pixels || w <= 0 || h <= 0 || stride_pixels < w || path.empty())
        return false;
    const auto* base = reinterpret_cast<const unsigned char*>(pixels);
    const std::size_t stride = std::size_t(stride_pixels) * 4;

    // libjpeg grows its own buffer with malloc; it is freed on every way out.
    struct Buffer {
        unsigned char* data = nullptr;
        unsigned long size = 0;
        ~Buffer() { std::free(data); }
    } buffer;
    jpeg_compress_struct cinfo{};
    JpegError err;
    install_error_handler(err, cinfo.err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer.data, &buffer.size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 4;
    // Premultiplied pixels read as colour without alpha are the pixels
    // composed over black.
    cinfo.in_color_space = native_xrgb;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, jpeg_quality(quality), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(base + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (!buffer.data)
        return false;
    return static_cast<bool>(
        write_file_at(path, std::string(reinterpret_cast<const char*>(buffer.data), buffer.size), 0600,
                      MissingFolders::refuse));
}

} // namespace platform::render_detail
