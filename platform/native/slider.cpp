/*
 * The slider widget (see slider.h). The group's origin is the track's left
 * end at the top of the touch area; the handle and the filled part of the
 * track are placed from the value after every change.
 */
#include "platform/native/slider.h"

#include <algorithm>
#include <cmath>

namespace platform::native {

namespace {

constexpr double k_area_height = 64; // the touch area, also the widget's height
constexpr double k_track_height = 8;
constexpr double k_handle_radius = 20;

} // namespace

SliderWidget::SliderWidget(Passkey, SliderOptions options) : m_options(std::move(options)) {
    name = "slider";
    m_options.width = std::max(1.0, m_options.width);
    m_value = std::isfinite(m_options.value) ? std::clamp(m_options.value, 0.0, 100.0) : 0;
}

void SliderWidget::build() {
    const double w = m_options.width;
    const double mid = k_area_height / 2;
    // The touch area reaches half a handle past both ends, so that the
    // extremes can be reached with a finger.
    ShapePtr area = Display::newRect(this, -k_handle_radius, 0, w + 2 * k_handle_radius, k_area_height);
    area->setFillColor(0, 0, 0, 0);
    area->name = "slider area";
    ShapePtr track =
        Display::newRoundedRect(this, 0, mid - k_track_height / 2, w, k_track_height, k_track_height / 2);
    track->setFillColor(200, 200, 204);
    m_fill =
        Display::newRoundedRect(this, 0, mid - k_track_height / 2, w, k_track_height, k_track_height / 2);
    m_fill->setFillColor(0, 122, 255);
    m_handle = Display::newCircle(this, 0, mid, k_handle_radius);
    m_handle->setFillColor(255, 255, 255);
    m_handle->setStrokeColor(160, 160, 166);
    m_handle->strokeWidth = 2;
    m_handle->name = "slider handle";

    std::weak_ptr<SliderWidget> weak = std::static_pointer_cast<SliderWidget>(shared_from_this());
    std::weak_ptr<ShapeObject> weak_area = area;
    area->addTouchListener([weak, weak_area](const TouchEvent& e) {
        auto self = weak.lock();
        if (!self || self->removed())
            return false;
        if (e.phase == TouchPhase::began)
            Display::setFocus(weak_area.lock(), e.id);
        return self->touch(e);
    });
    place();
}

void SliderWidget::setValue(double value) {
    if (!std::isfinite(value))
        return;
    m_value = std::clamp(value, 0.0, 100.0);
    place();
}

void SliderWidget::place() {
    if (!m_handle || !m_fill)
        return;
    const double x = m_value / 100 * m_options.width;
    m_handle->x = x;
    m_fill->isVisible = x > 0;
    m_fill->set_size(std::max(x, 0.0), k_track_height);
    m_fill->x = x / 2;
}

bool SliderWidget::touch(const TouchEvent& e) {
    const Point local = contentToLocal(e.x, e.y);
    const int before = static_cast<int>(std::lround(m_value));
    // A touch moves the handle to the finger, in whole steps.
    const double at = std::clamp(std::round(local.x / m_options.width * 100), 0.0, 100.0);
    const bool ends = e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled;
    if (e.phase != TouchPhase::cancelled) {
        m_value = at;
        place();
    }
    if (ends)
        Display::setFocus(nullptr, e.id);
    const int now = static_cast<int>(std::lround(m_value));
    if (m_options.listener && (ends || now != before || e.phase == TouchPhase::began))
        m_options.listener(SliderEvent{now, e.phase});
    return true;
}

SliderWidgetPtr newSlider(Group* parent, const SliderOptions& options) {
    auto slider = std::make_shared<SliderWidget>(SliderWidget::Passkey{}, options);
    (parent ? *parent : Display::stage()).insert(slider);
    slider->x = options.left;
    slider->y = options.top;
    slider->build();
    return slider;
}

} // namespace platform::native
