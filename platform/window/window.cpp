/*
 * The desktop window, built as a module of its own (see
 * platform/backends/window.h) so that SDL and the window system's libraries
 * are loaded only when a window opens. The device's screen is rendered at its own pixel size
 * and scaled by SDL to fit the window, keeping its shape. The left mouse
 * button is a finger; Esc is the back key, F2 the menu key, F5 and F6
 * suspend and resume the app, and F8 turns the device to landscape and back.
 * The loop sleeps in SDL until the next timer or frame is due or input
 * arrives, and draws only frames in which the screen changed, so an idle app
 * costs little.
 */
#include "platform/backends/input.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "platform/window/audio.h"
#include "platform/window/entry.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace platform {

namespace {

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

// SDL's video subsystem for the lifetime of the window.
class SdlVideo {
  public:
    SdlVideo() : m_ok(SDL_Init(SDL_INIT_VIDEO) == 0) {}
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    ~SdlVideo() {
        if (m_ok)
            SDL_Quit();
    }
    bool ok() const { return m_ok; }

  private:
    bool m_ok;
};

// A fingerprint of everything that decides how the screen looks. The loop
// compares it frame by frame and draws only when it changed, because
// rendering the whole device screen costs far more than walking the tree.
class Fingerprint {
  public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            m_hash ^= bytes[i];
            m_hash *= 1099511628211ull;
        }
    }
    void add(double v) { add(&v, sizeof v); }
    void add(bool v) { add(static_cast<double>(v)); }
    void add(const std::string& s) {
        add(static_cast<double>(s.size()));
        add(s.data(), s.size());
    }
    void add(const Rgba& c) {
        add(c.r);
        add(c.g);
        add(c.b);
        add(c.a);
    }
    void add(const DisplayObject& object) {
        add(static_cast<double>(static_cast<int>(object.kind())));
        add(object.isVisible);
        if (!object.isVisible)
            return;
        for (double v : {object.x, object.y, object.anchorX, object.anchorY, object.xScale, object.yScale,
                         object.rotation, object.alpha, object.strokeWidth, object.width(), object.height()})
            add(v);
        add(static_cast<double>(static_cast<int>(object.fill.kind)));
        add(object.fill.top);
        add(object.fill.bottom);
        add(object.stroke);
        switch (object.kind()) {
        case DisplayObject::Kind::Group: {
            const auto& group = static_cast<const Group&>(object);
            if (const auto& mask = group.mask()) {
                add(mask->path);
                for (double v : {group.maskX, group.maskY, group.maskScaleX, group.maskScaleY})
                    add(v);
            }
            add(static_cast<double>(group.numChildren()));
            for (const auto& child : group.children())
                if (child)
                    add(*child);
            break;
        }
        case DisplayObject::Kind::Image: {
            const auto& image = static_cast<const ImageObject&>(object);
            add(image.path());
            add(image.missing());
            if (image.source_rect)
                for (double v : {image.source_rect->xMin, image.source_rect->yMin, image.source_rect->xMax,
                                 image.source_rect->yMax})
                    add(v);
            break;
        }
        case DisplayObject::Kind::Text:
        case DisplayObject::Kind::EmbossedText: {
            const auto& text = static_cast<const TextObject&>(object);
            add(text.text());
            add(text.font());
            for (double v : {text.size(), text.box_width(), text.box_height(),
                             static_cast<double>(static_cast<int>(text.align))})
                add(v);
            add(text.emboss_highlight);
            add(text.emboss_shadow);
            break;
        }
        default: {
            const auto& shape = static_cast<const ShapeObject&>(object);
            add(shape.cornerRadius);
            add(shape.path_radius);
            for (const auto& p : shape.points) {
                add(p.x);
                add(p.y);
            }
            break;
        }
        }
    }
    std::uint64_t value() const { return m_hash; }

  private:
    std::uint64_t m_hash = 14695981039346656037ull;
};

std::uint64_t screen_fingerprint() {
    Fingerprint f;
    const auto& m = Display::metrics();
    f.add(static_cast<double>(m.pixelWidth));
    f.add(static_cast<double>(m.pixelHeight));
    f.add(Display::stage());
    return f.value();
}

const char* key_name_of(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE:
        return "back";
    case SDLK_F2:
        return "menu";
    default:
        return nullptr;
    }
}

class Window {
  public:
    bool open(std::string& error) {
        const DeviceProfile& dev = device();
        int w = 0, h = 0;
        initial_size(dev.pixelWidth, dev.pixelHeight, w, h);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        m_window.reset(SDL_CreateWindow("Pelun", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
        if (!m_window) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, SDL_RENDERER_PRESENTVSYNC));
        if (!m_renderer)
            m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!m_renderer) {
            error = std::string("cannot draw into the window: ") + SDL_GetError();
            return false;
        }
        return fit_screen(error);
    }

    int run() {
        Runtime& rt = Runtime::get();
        ListenerId frames = rt.add_listener("enterFrame", [this](const Event&) {
            m_frame_ran = true;
            return false;
        });
        draw();
        while (!m_closed && !m_left && !rt.exit_requested()) {
            double wait_ms = rt.ms_until_next_work();
            int timeout = static_cast<int>(std::ceil(std::clamp(wait_ms, 0.0, 250.0)));
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, timeout)) {
                handle(event);
                while (!m_closed && SDL_PollEvent(&event))
                    handle(event);
            }
            rt.step();
            if (m_frame_ran || m_exposed) {
                m_frame_ran = false;
                // Once a second the screen is drawn anyway, for changes the
                // fingerprint cannot see (an image file rewritten in place).
                const double now = rt.getTimer();
                std::uint64_t fingerprint = screen_fingerprint();
                if (m_exposed || fingerprint != m_drawn || now - m_drawn_at >= 1000) {
                    m_exposed = false;
                    m_drawn = fingerprint;
                    m_drawn_at = now;
                    draw();
                }
            }
        }
        rt.remove_listener(frames);
        if (!m_left)
            send_system("applicationExit");
        return 0;
    }

  private:
    // The part of a display that windows may use, or a common size when
    // the system does not tell.
    static SDL_Rect usable_bounds(int display) {
        SDL_Rect usable{0, 0, 1280, 800};
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
            usable = {0, 0, 1280, 800};
        return usable;
    }

    // Fits the device's screen into most of the desktop, keeping its shape.
    static void initial_size(int pixel_w, int pixel_h, int& w, int& h, int display = 0) {
        const SDL_Rect usable = usable_bounds(display);
        double scale = std::min({1.0, usable.w * 0.9 / pixel_w, usable.h * 0.9 / pixel_h});
        w = std::max(1, static_cast<int>(std::lround(pixel_w * scale)));
        h = std::max(1, static_cast<int>(std::lround(pixel_h * scale)));
    }

    // Sets the drawing size to the device's pixels; SDL scales and centres
    // it in the window and hands mouse positions back in those pixels.
    bool fit_screen(std::string& error) {
        const auto& m = Display::metrics();
        m_texture.reset(SDL_CreateTexture(m_renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, m.pixelWidth, m.pixelHeight));
        if (!m_texture) {
            error = std::string("cannot make the screen texture: ") + SDL_GetError();
            return false;
        }
        SDL_RenderSetLogicalSize(m_renderer.get(), m.pixelWidth, m.pixelHeight);
        return true;
    }

    void draw() {
        Pixmap pixmap = render_screen();
        const auto& m = Display::metrics();
        if (pixmap.width == m.pixelWidth && pixmap.height == m.pixelHeight && !pixmap.pixels.empty())
            SDL_UpdateTexture(m_texture.get(), nullptr, pixmap.pixels.data(),
                              pixmap.width * static_cast<int>(sizeof(std::uint32_t)));
        SDL_SetRenderDrawColor(m_renderer.get(), 32, 32, 32, 255);
        SDL_RenderClear(m_renderer.get());
        SDL_RenderCopy(m_renderer.get(), m_texture.get(), nullptr, nullptr);
        SDL_RenderPresent(m_renderer.get());
    }

    // Device pixels (what SDL reports under the logical size) to content units.
    static Point to_content(int px, int py) {
        const auto& m = Display::metrics();
        return {m.screenOriginX + px / m.xScale(), m.screenOriginY + py / m.yScale()};
    }

    void touch(TouchPhase phase, int px, int py) {
        Point p = to_content(px, py);
        Display::touch(phase, p.x, p.y, m_touch_id, Runtime::get().getTimer());
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT:
            m_closed = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                m_closed = true;
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                m_exposed = true;
            else if (event.window.event == SDL_WINDOWEVENT_RESIZED) {
                m_exposed = true;
                if (event.window.data1 == m_expected_w && event.window.data2 == m_expected_h) {
                    m_expected_w = m_expected_h = -1; // our own resize after a turn
                } else {
                    Event resized;
                    resized.name = "resize";
                    Runtime::get().dispatch(resized);
                }
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && !m_finger_down) {
                m_finger_down = true;
                ++m_touch_id;
                touch(TouchPhase::began, event.button.x, event.button.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (m_finger_down)
                touch(TouchPhase::moved, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && m_finger_down) {
                m_finger_down = false;
                touch(TouchPhase::ended, event.button.x, event.button.y);
            }
            break;
        case SDL_TEXTINPUT:
            native::text_input(event.text.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            key(event.key);
            break;
        default:
            break;
        }
    }

    void key(const SDL_KeyboardEvent& k) {
        const bool down = k.type == SDL_KEYDOWN;
        if (k.repeat)
            return;
        SDL_Keycode code = k.keysym.sym;
        // While a text field has the keyboard, editing keys go to it; Escape
        // then drops the keyboard instead of acting as the back key.
        if (down && native::keyboard_wanted()) {
            const char* edit = code == SDLK_BACKSPACE                           ? "deleteBack"
                               : (code == SDLK_RETURN || code == SDLK_KP_ENTER) ? "enter"
                               : code == SDLK_ESCAPE                            ? "escape"
                                                                                : nullptr;
            if (edit && native::key_input(edit))
                return;
        }
        if (const char* name = key_name_of(code)) {
            if (down) {
                m_key_handled = send_key(name, "down");
            } else {
                bool handled = send_key(name, "up") || m_key_handled;
                m_key_handled = false;
                if (!handled && key_leaves_app(name)) {
                    send_system("applicationExit");
                    m_left = true;
                }
            }
            return;
        }
        if (!down)
            return;
        if (code == SDLK_F5)
            send_system("applicationSuspend");
        else if (code == SDLK_F6)
            send_system("applicationResume");
        else if (code == SDLK_F8)
            turn();
    }

    // Turns the device to landscape and back, and the window with it.
    void turn() {
        rotate_screen(is_landscape(device().orientation) ? "portrait" : "landscapeLeft");
        std::string error;
        if (!fit_screen(error)) {
            std::cerr << "pelun: " << error << "\n";
            m_closed = true;
            return;
        }
        // The turned screen gets the size a window of its shape gets at the
        // start, so that it is as legible as the first one, and stays on its
        // display around the same middle instead of running off its edge.
        const auto& m = Display::metrics();
        const int display = std::max(0, SDL_GetWindowDisplayIndex(m_window.get()));
        int w = 0, h = 0;
        initial_size(m.pixelWidth, m.pixelHeight, w, h, display);
        int x = 0, y = 0, old_w = 0, old_h = 0;
        SDL_GetWindowPosition(m_window.get(), &x, &y);
        SDL_GetWindowSize(m_window.get(), &old_w, &old_h);
        const SDL_Rect usable = usable_bounds(display);
        auto place = [](int middle, int size, int from, int length) {
            return std::clamp(middle - size / 2, from, std::max(from, from + length - size));
        };
        m_expected_w = w;
        m_expected_h = h;
        SDL_SetWindowSize(m_window.get(), w, h);
        SDL_SetWindowPosition(m_window.get(), place(x + old_w / 2, w, usable.x, usable.w),
                              place(y + old_h / 2, h, usable.y, usable.h));
        m_exposed = true;
    }

    WindowPtr m_window;
    RendererPtr m_renderer;
    TexturePtr m_texture;
    bool m_closed = false;
    bool m_left = false;
    bool m_frame_ran = false;
    bool m_exposed = true;
    bool m_finger_down = false;
    bool m_key_handled = false;
    std::uint64_t m_touch_id = 0;
    int m_expected_w = -1, m_expected_h = -1;
    std::uint64_t m_drawn = 0;
    double m_drawn_at = 0;
};

} // namespace

} // namespace platform

extern "C" int pelun_window_run() {
    using namespace platform;
    SdlVideo video;
    if (!video.ok()) {
        std::cerr << "pelun: cannot start the window system: " << SDL_GetError() << "\n"
                  << "Run the app headless instead: pelun --headless --script FILE\n";
        return 1;
    }
    // The window is declared after the video guard so that it closes first.
    Window window;
    std::string error;
    if (!window.open(error)) {
        std::cerr << "pelun: " << error << "\n";
        return 1;
    }
    start_window_audio();
    const int status = window.run();
    stop_window_audio();
    return status;
}
