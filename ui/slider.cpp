/*
 * The slider: the knob's position, the filled bar and the touch handler.
 */
#include "ui/slider.h"

#include "ui/kit.h"

#include <algorithm>

namespace ui {

using namespace platform;

// Builds a vertical slider whose single source of truth is the knob's y: the reported fraction,
// the arrows and the filled bar are derived from it. Touches on the knob move it, refresh the
// other pieces and then call the caller's callbacks. The group's origin is the track's centre,
// with y growing downwards.
std::shared_ptr<Slider> Slider::create(SliderOptions& options) {
    // The default is written into the caller's options too; later code dereferences the height
    // without testing it.
    if (!options.height)
        options.height = visible_height() * 0.5;
    auto s = std::make_shared<Slider>(Key{});
    s->m_options = options;
    s->m_group = Display::newGroup(options.parent);
    s->m_group->name = "slider";
    const double h = *options.height;
    const double knob_y = h / 2 - h * options.startPos;
    s->m_look = build_knob_look(*s->m_group, options.width, h, knob_y, options.marks);
    // The filled bar lies between the track and the knob.
    s->m_fill = Display::newRect(nullptr, -options.width / 2, 0, options.width, 0);
    s->m_group->insert(2, s->m_fill);
    fill_with(*s->m_fill, derir().sliderLineFG);
    s->m_fill->anchorY = 1;
    s->m_fill->y = h / 2;
    s->redraw_fill();
    // The listener shares ownership, so the slider lives as long as the knob keeps it.
    s->m_look.knob->addTouchListener([s](const TouchEvent& e) { return s->touch(e); });
    return s;
}

double Slider::position() const {
    const double h = *m_options.height;
    const double top = -h / 2, bottom = h / 2;
    // For a height of 200 the knob at -100 gives 1, at 0 gives 0.5 and at 100 gives 0.
    return 1 - (m_look.knob->y - top) / (bottom - top);
}

void Slider::redraw_fill() {
    const double h = *m_options.height;
    m_fill->set_size(m_options.width, std::max(0.0, h / 2 - m_look.knob->y));
    m_fill->y = h / 2;
}

bool Slider::touch(const TouchEvent& e) {
    auto& knob = *m_look.knob;
    const double half = *m_options.height / 2;
    switch (e.phase) {
    case TouchPhase::began:
        Display::setFocus(m_look.knob, e.id);
        m_finger_y = e.y;
        break;
    case TouchPhase::moved:
        if (Display::focus(e.id) != m_look.knob)
            break;
        // Moves by the finger's change, so the knob does not jump to the touch point.
        knob.y = std::clamp(knob.y + (e.y - m_finger_y), -half, half);
        m_finger_y = e.y;
        m_look.place_arrows();
        redraw_fill();
        if (m_options.moveCallback)
            m_options.moveCallback(position());
        break;
    case TouchPhase::ended:
    case TouchPhase::cancelled:
        if (Display::focus(e.id) != m_look.knob)
            break;
        Display::setFocus(nullptr, e.id);
        knob.y = std::clamp(knob.y, -half, half);
        if (m_options.releaseCallback)
            m_options.releaseCallback(position());
        break;
    }
    return true;
}

} // namespace ui
