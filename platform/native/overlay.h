/*
 * The native layer's place on the screen. On a phone, alerts, text fields,
 * web views and the activity indicator are views of the operating system
 * that float above everything the app draws. Here they are display objects
 * in one overlay group that is kept as the stage's topmost child: it is put
 * back on top every frame (and whenever a native view is made), so that a
 * scene change, which puts a new view on the stage, never covers it.
 *
 * The overlay holds three layers, from bottom to top: the native views
 * (text fields, text boxes, web views and web pop-ups), the activity
 * indicator and the alerts.
 */
#pragma once

#include "platform/display/display.h"

namespace platform::native::detail {

enum class Layer { views, indicator, alerts };

// The layer's group, creating the overlay when it is missing (at start, or
// after the stage was cleared).
Group& layer(Layer which);
// Moves the overlay to the top of the stage; a no-op when it already is.
void raise_overlay();
// Registers the overlay's runtime listeners (frame and key) again. Called
// whenever a native view is made, so that a reset runtime gets them back.
void ensure_listeners();

// Per-frame work of the widgets: the overlay goes back on top, a shown
// alert is drawn again when the stage was cleared, text fields re-draw their
// text and caret, the indicator turns.
void on_frame();

// A full-screen rectangle that takes every touch and tap that reaches it.
ShapePtr touch_shield(Group* parent, Rgba colour);

// Key handling of the native layer (alerts and the focused text field).
bool alert_key(const std::string& key_name, const std::string& phase);
bool field_key(const std::string& key_name, const std::string& phase);
void alerts_frame();
void fields_frame();
void indicator_frame();
// Drops the native views (the text fields, web views and pop-up).
void reset_fields();
void reset_web();
void reset_alerts();
void reset_indicator();
// Registers the driver commands that nothing has registered yet.
void auto_install();
// Lays the alert and the indicator out again after a resize.
void alerts_relayout();
void indicator_relayout();

} // namespace platform::native::detail
