/*
 * Native alerts: a queue of modal dialogs of which the oldest is shown. The
 * dialog is drawn in the alert layer of the native overlay: a dimmed
 * background that swallows every touch, and a panel with the title, the
 * message and the buttons side by side. A tap on a button, the driver's
 * `alert N`, cancelAlert and the Android back key answer it.
 */
#include "platform/native/native.h"
#include "platform/native/overlay.h"

#include <algorithm>
#include <deque>

namespace platform::native {

namespace {

struct Alert {
    AlertId id = 0;
    std::string title, message;
    std::vector<std::string> buttons;
    Listener listener;
};

struct AlertState {
    std::deque<Alert> queue;
    AlertId next_id = 1;
    AlertId drawn_id = 0; // the alert the dialog on screen belongs to
    std::weak_ptr<Group> dialog;
};

AlertState& state() {
    static AlertState s;
    return s;
}

constexpr Rgba k_panel{250, 250, 250, 255};
constexpr Rgba k_title{20, 20, 20, 255};
constexpr Rgba k_message{70, 70, 70, 255};
constexpr Rgba k_button{0, 110, 200, 255};
constexpr Rgba k_rule{210, 210, 210, 255};

void close_dialog() {
    auto& s = state();
    if (auto d = s.dialog.lock())
        d->removeSelf();
    s.dialog.reset();
    s.drawn_id = 0;
}

TextPtr dialog_text(Group* parent, const std::string& text, double width, double size, const char* font,
                    Rgba c, TextAlign align) {
    TextOptions o;
    o.text = text;
    o.width = width;
    o.font = font;
    o.fontSize = size;
    o.align = align;
    TextPtr t = Display::newText(parent, o);
    t->setTextColor(c.r, c.g, c.b, c.a);
    return t;
}

// Draws the dialog of the oldest alert, unless it is on screen already.
void show_front() {
    auto& s = state();
    if (s.queue.empty()) {
        close_dialog();
        return;
    }
    const Alert& a = s.queue.front();
    GroupPtr existing = s.dialog.lock();
    if (existing && !existing->removed() && s.drawn_id == a.id && existing->on_stage())
        return;
    close_dialog();

    Group& layer = detail::layer(detail::Layer::alerts);
    GroupPtr dialog = Display::newGroup(&layer);
    dialog->name = "alert";
    s.dialog = dialog;
    s.drawn_id = a.id;

    const auto& m = Display::metrics();
    detail::touch_shield(dialog.get(), {0, 0, 0, 110});

    const double panel_w = std::min(m.contentWidth - 80, 600.0);
    const double pad = 30;
    const double text_w = panel_w - 2 * pad;
    GroupPtr panel = Display::newGroup(dialog.get());
    panel->name = "alert panel";

    ShapePtr back = Display::newRoundedRect(panel.get(), 0, 0, panel_w, 100, 18);
    back->setFillColor(k_panel.r, k_panel.g, k_panel.b);
    // The panel takes its own touches, so that a touch beside a button does
    // nothing and does not fall through to the dimmed background's owner.
    back->addTouchListener([](const TouchEvent&) { return true; });

    double y = pad;
    if (!a.title.empty()) {
        TextPtr title =
            dialog_text(panel.get(), a.title, text_w, 34, "Helvetica-Bold", k_title, TextAlign::center);
        title->anchorX = 0;
        title->anchorY = 0;
        title->x = pad;
        title->y = y;
        y += title->height() + 16;
    }
    if (!a.message.empty()) {
        TextPtr msg =
            dialog_text(panel.get(), a.message, text_w, 28, "Helvetica", k_message, TextAlign::center);
        msg->anchorX = 0;
        msg->anchorY = 0;
        msg->x = pad;
        msg->y = y;
        y += msg->height() + 16;
    }
    y += 10;
    ShapePtr rule = Display::newRect(panel.get(), 0, y, panel_w, 2);
    rule->setFillColor(k_rule.r, k_rule.g, k_rule.b);

    // Buttons stand side by side while their labels fit; otherwise one
    // under the other across the whole panel, as phones do with long labels.
    const double button_h = 84;
    const auto n = static_cast<double>(a.buttons.size());
    bool stacked = false;
    std::vector<TextPtr> labels;
    for (const auto& text : a.buttons) {
        labels.push_back(
            dialog_text(panel.get(), text, 0, 30, "Helvetica-Bold", k_button, TextAlign::center));
        if (labels.back()->width() > panel_w / n - 16)
            stacked = true;
    }
    const double button_w = stacked ? panel_w : panel_w / n;
    const AlertId id = a.id;
    double bottom = y + 2;
    for (std::size_t i = 0; i < a.buttons.size(); ++i) {
        const double left = stacked ? 0 : button_w * static_cast<double>(i);
        const double top = stacked ? y + 2 + button_h * static_cast<double>(i) : y + 2;
        // The area is clear, so that the panel's rounded corners show.
        ShapePtr area = Display::newRect(panel.get(), left, top, button_w, button_h);
        area->setFillColor(0, 0, 0, 0);
        area->name = "alert button " + std::to_string(i + 1);
        area->toBack();
        back->toBack();
        const int index = static_cast<int>(i) + 1;
        area->addTapListener([id, index](const TapEvent&) {
            auto& st = state();
            if (!st.queue.empty() && st.queue.front().id == id)
                answerAlert(index);
            return true;
        });
        if (i > 0) {
            ShapePtr sep = stacked ? Display::newRect(panel.get(), 0, top - 1, panel_w, 2)
                                   : Display::newRect(panel.get(), left - 1, top, 2, button_h);
            sep->setFillColor(k_rule.r, k_rule.g, k_rule.b);
        }
        TextPtr label = labels[i];
        label->x = left + button_w / 2;
        label->y = top + button_h / 2;
        // A label too long even for a whole row shrinks to fit it.
        if (label->width() > button_w - 16 && label->width() > 0)
            label->xScale = label->yScale = (button_w - 16) / label->width();
        bottom = top + button_h;
    }
    const double panel_h = bottom;
    back->set_size(panel_w, panel_h);
    back->x = panel_w / 2;
    back->y = panel_h / 2;
    panel->x = m.screenOriginX + (m.viewableContentWidth - panel_w) / 2;
    panel->y = m.screenOriginY + (m.viewableContentHeight - panel_h) / 2;
}

// Takes an alert out of the queue (the caller did), shows the next one and
// tells the listener how this one ended.
void finish(Alert alert, Json data) {
    show_front();
    if (!alert.listener)
        return;
    Event e;
    e.name = "completion";
    e.data = std::move(data);
    e.data["alertId"] = alert.id;
    Listener fn = std::move(alert.listener);
    Runtime::get().run_catching([&] { fn(e); }, "alert listener");
}

} // namespace

AlertId showAlert(const std::string& title, const std::string& message,
                  const std::vector<std::string>& buttons, Listener listener) {
    auto& s = state();
    Alert a;
    a.id = s.next_id++;
    a.title = title;
    a.message = message;
    a.buttons = buttons;
    if (a.buttons.empty())
        a.buttons.push_back("OK");
    if (a.buttons.size() > 3)
        a.buttons.resize(3);
    a.listener = std::move(listener);
    s.queue.push_back(std::move(a));
    detail::ensure_listeners();
    show_front();
    return s.queue.back().id;
}

bool cancelAlert(AlertId id) {
    auto& s = state();
    auto it = std::find_if(s.queue.begin(), s.queue.end(), [id](const Alert& a) { return a.id == id; });
    if (it == s.queue.end())
        return false;
    Alert a = std::move(*it);
    s.queue.erase(it);
    finish(std::move(a), Json{{"action", "cancelled"}});
    return true;
}

std::vector<AlertInfo> alerts() {
    std::vector<AlertInfo> out;
    for (const auto& a : state().queue)
        out.push_back({a.id, a.title, a.message, a.buttons});
    return out;
}

bool answerAlert(int index) {
    auto& s = state();
    if (s.queue.empty() || index < 1 || index > static_cast<int>(s.queue.front().buttons.size()))
        return false;
    Alert a = std::move(s.queue.front());
    s.queue.pop_front();
    finish(std::move(a), Json{{"action", "clicked"}, {"index", index}});
    return true;
}

bool cancelShownAlert() {
    auto& s = state();
    if (s.queue.empty())
        return false;
    return cancelAlert(s.queue.front().id);
}

namespace detail {

bool alert_key(const std::string& key_name, const std::string& phase) {
    if (state().queue.empty())
        return false;
    // The dialog has the key focus: it takes every key while it is open.
    // The back key cancels it when it is let go, so that its "up" reaches
    // no scene either.
    if (key_name == "back" && phase == "up")
        cancelShownAlert();
    return true;
}

void alerts_frame() {
    // A cleared stage took the dialog with it; the alert itself is still
    // waiting for an answer, so it is drawn again.
    if (!state().queue.empty())
        show_front();
}

void alerts_relayout() {
    close_dialog();
    show_front();
}

void reset_alerts() {
    auto& s = state();
    s.queue.clear();
    close_dialog();
}

} // namespace detail

} // namespace platform::native
