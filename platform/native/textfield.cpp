/*
 * Text fields and text boxes, drawn by the native layer: a white box with a
 * border, the text or the grey placeholder, and a blinking caret while the
 * field has the keyboard focus. Typing comes from the desktop window's
 * keyboard and from the driver; both go through type_text, which filters
 * the characters that the field's keyboard could not type and reports each
 * change as an "editing" event.
 */
#include "platform/native/textfield.h"

#include "platform/native/native.h"
#include "platform/native/overlay.h"

#include <algorithm>

namespace platform::native {

namespace {

struct FieldState {
    std::vector<std::weak_ptr<TextField>> fields;
    std::weak_ptr<TextField> focus;
    ListenerId next_listener = 1;
};

FieldState& state() {
    static FieldState s;
    return s;
}

constexpr double k_pad = 10;

// Splits UTF-8 text into code points (bytes of a broken sequence stand alone).
std::vector<std::string> code_points(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (i + n > text.size())
            n = 1;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                n = 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// What the keyboard of each input type can type.
bool keyboard_has(InputType type, const std::string& cp) {
    if (cp.size() != 1)
        return type == InputType::standard || type == InputType::email;
    const char c = cp[0];
    const bool digit = c >= '0' && c <= '9';
    switch (type) {
    case InputType::standard:
        return true;
    case InputType::number:
        return digit;
    case InputType::decimal:
        return digit || c == '.' || c == ',';
    case InputType::phone:
        return digit || c == '+' || c == '*' || c == '#' || c == '(' || c == ')' || c == '-' || c == ' ';
    case InputType::email:
        return c != ' ' && c != '\t';
    }
    return true;
}

std::size_t length_of(const std::string& text) {
    return code_points(text).size();
}

} // namespace

InputType input_type_from(const std::string& name) {
    if (name == "decimal")
        return InputType::decimal;
    if (name == "number")
        return InputType::number;
    if (name == "phone")
        return InputType::phone;
    if (name == "email")
        return InputType::email;
    return InputType::standard;
}

const char* to_string(InputType type) {
    switch (type) {
    case InputType::decimal:
        return "decimal";
    case InputType::number:
        return "number";
    case InputType::phone:
        return "phone";
    case InputType::email:
        return "email";
    case InputType::standard:
        break;
    }
    return "default";
}

TextField::TextField(Passkey, Lines lines, double width, double height)
    : m_lines(lines), m_w(std::max(0.0, width)), m_h(std::max(0.0, height)) {
    name = lines == Lines::one ? "text field" : "text box";
}

void TextField::setText(const std::string& text) {
    m_text = text;
    refresh();
}

void TextField::resize(double width, double height) {
    m_w = std::max(0.0, width);
    m_h = std::max(0.0, height);
    refresh();
}

ListenerId TextField::addUserInputListener(Listener fn) {
    ListenerId id = state().next_listener++;
    if (fn && !removed())
        m_listeners.emplace_back(id, std::move(fn));
    return id;
}

void TextField::removeUserInputListener(ListenerId id) {
    std::erase_if(m_listeners, [id](const auto& p) { return p.first == id; });
}

void TextField::send(const std::string& phase, Json extra) {
    Event e;
    e.name = "userInput";
    e.data = std::move(extra);
    e.data["phase"] = phase;
    if (!e.data.contains("text"))
        e.data["text"] = m_text;
    auto keep = std::static_pointer_cast<TextField>(shared_from_this());
    auto listeners = m_listeners;
    for (const auto& [id, fn] : listeners) {
        if (removed())
            break;
        Runtime::get().guarded([&] { fn(e); }, "userInput listener");
    }
}

bool TextField::type_text(const std::string& utf8) {
    if (removed() || (m_lines == Lines::many && !isEditable))
        return false;
    std::string accepted;
    bool submit_after = false;
    for (const auto& cp : code_points(utf8)) {
        if (cp == "\r")
            continue;
        if (cp == "\n") {
            if (m_lines == Lines::one) {
                submit_after = true;
                break;
            }
            accepted += cp;
            continue;
        }
        if (keyboard_has(inputType, cp))
            accepted += cp;
    }
    bool took = false;
    if (!accepted.empty()) {
        const std::string old = m_text;
        m_text += accepted;
        refresh();
        send("editing", Json{{"newCharacters", accepted},
                             {"oldText", old},
                             {"startPosition", static_cast<double>(length_of(old) + 1)},
                             {"text", m_text}});
        took = true;
    }
    if (submit_after && !removed()) {
        submit();
        took = true;
    }
    return took;
}

bool TextField::delete_back() {
    if (removed() || m_text.empty() || (m_lines == Lines::many && !isEditable))
        return false;
    auto cps = code_points(m_text);
    const std::string old = m_text;
    m_text.resize(m_text.size() - cps.back().size());
    refresh();
    send("editing", Json{{"newCharacters", ""},
                         {"oldText", old},
                         {"startPosition", static_cast<double>(cps.size())},
                         {"text", m_text}});
    return true;
}

void TextField::submit() {
    if (removed())
        return;
    if (m_lines == Lines::many) {
        type_text("\n");
        return;
    }
    send("submitted");
}

bool TextField::has_focus() const {
    return state().focus.lock().get() == this;
}

std::string TextField::shown_text() const {
    if (m_text.empty())
        return placeholder;
    if (!isSecure)
        return m_text;
    std::string dots;
    for (std::size_t i = 0, n = length_of(m_text); i < n; ++i)
        dots += "\u2022";
    return dots;
}

void TextField::refresh() {
    if (removed())
        return;
    const bool focused = has_focus();
    if (!m_box) {
        m_box = Display::newRect(this, -m_w / 2, -m_h / 2, m_w, m_h);
        std::weak_ptr<TextField> weak = std::static_pointer_cast<TextField>(shared_from_this());
        m_box->addTouchListener([weak](const TouchEvent& e) {
            auto field = weak.lock();
            if (!field)
                return false;
            if (e.phase == TouchPhase::ended && (field->m_lines == Lines::one || field->isEditable))
                setKeyboardFocus(field);
            return true;
        });
    }
    m_box->set_size(m_w, m_h);
    m_box->x = 0;
    m_box->y = 0;
    m_box->setFillColor(255, 255, 255);
    m_box->strokeWidth = focused ? 3 : 2;
    if (focused)
        m_box->setStrokeColor(0, 110, 200);
    else
        m_box->setStrokeColor(160, 160, 160);

    // The label is made again when what it shows changes; a text that does
    // not fit keeps its end in view, as the phone scrolls to the caret.
    const double avail_w = std::max(0.0, m_w - 2 * k_pad);
    const double avail_h = std::max(0.0, m_h - 2 * k_pad);
    std::string shown = shown_text();
    const bool is_placeholder = m_text.empty();
    const Rgba colour = is_placeholder ? Rgba{150, 150, 150, 255} : textColor;
    if (!m_label || m_label->text() != shown || m_label->size() != fontSize || m_label->font() != font ||
        (m_lines == Lines::many && m_label->box_width() != avail_w)) {
        if (m_label)
            m_label->removeSelf();
        TextOptions o;
        o.font = font;
        o.fontSize = fontSize;
        o.align = align;
        o.width = m_lines == Lines::many ? avail_w : 0;
        auto cps = code_points(shown);
        std::size_t drop = 0;
        for (;;) {
            std::string tail;
            for (std::size_t i = drop; i < cps.size(); ++i)
                tail += cps[i];
            o.text = tail;
            auto size = display_services().measure_text
                            ? display_services().measure_text(tail, font, fontSize, o.width, align)
                            : TextSize{0, 0};
            const bool fits = m_lines == Lines::one ? size.width <= avail_w : size.height <= avail_h;
            if (fits || drop + 1 >= cps.size() || !display_services().measure_text)
                break;
            drop += std::max<std::size_t>(1, (cps.size() - drop) / 16);
        }
        m_label = Display::newText(this, o);
    }
    m_label->setTextColor(colour.r, colour.g, colour.b, colour.a);
    m_label->align = align;
    if (m_lines == Lines::one) {
        m_label->anchorY = 0.5;
        m_label->y = 0;
        if (align == TextAlign::center) {
            m_label->anchorX = 0.5;
            m_label->x = 0;
        } else if (align == TextAlign::right) {
            m_label->anchorX = 1;
            m_label->x = m_w / 2 - k_pad;
        } else {
            m_label->anchorX = 0;
            m_label->x = -m_w / 2 + k_pad;
        }
    } else {
        m_label->anchorX = 0;
        m_label->anchorY = 0;
        m_label->x = -m_w / 2 + k_pad;
        m_label->y = -m_h / 2 + k_pad;
    }

    // The caret blinks at the end of a one-line field's text.
    if (!m_caret) {
        m_caret = Display::newRect(this, 0, 0, 2, 10);
        m_caret->setFillColor(0, 110, 200);
    }
    const bool blink_on = static_cast<long long>(Runtime::get().getTimer() / 500) % 2 == 0;
    m_caret->isVisible = focused && m_lines == Lines::one && blink_on;
    const double text_w = is_placeholder ? 0 : m_label->width();
    const double caret_h = std::min(m_h - 2 * k_pad, fontSize * 1.2);
    m_caret->set_size(2, std::max(1.0, caret_h));
    double left = -m_w / 2 + k_pad + text_w;
    if (align == TextAlign::center)
        left = text_w / 2;
    else if (align == TextAlign::right)
        left = m_w / 2 - k_pad;
    m_caret->x = std::min(left + 2, m_w / 2 - 2);
    m_caret->y = 0;
    m_caret->toFront();
}

void TextField::on_removed() {
    auto& s = state();
    if (s.focus.lock().get() == this)
        s.focus.reset();
    m_listeners.clear();
    m_box.reset();
    m_label.reset();
    m_caret.reset();
    Group::on_removed();
}

namespace {

TextFieldPtr make_field(TextField::Lines lines, double left, double top, double width, double height) {
    auto field = std::make_shared<TextField>(TextField::Passkey{}, lines, width, height);
    detail::layer(detail::Layer::views).insert(field);
    field->x = left + field->fieldWidth() / 2;
    field->y = top + field->fieldHeight() / 2;
    field->refresh();
    auto& s = state();
    std::erase_if(s.fields, [](const auto& w) { return w.expired() || w.lock()->removed(); });
    s.fields.push_back(field);
    return field;
}

} // namespace

TextFieldPtr newTextField(double left, double top, double width, double height) {
    return make_field(TextField::Lines::one, left, top, width, height);
}

TextFieldPtr newTextBox(double left, double top, double width, double height) {
    return make_field(TextField::Lines::many, left, top, width, height);
}

void setKeyboardFocus(const TextFieldPtr& field) {
    auto& s = state();
    TextFieldPtr old = s.focus.lock();
    TextFieldPtr next = field && !field->removed() ? field : nullptr;
    if (old == next)
        return;
    s.focus = next;
    if (old && !old->removed()) {
        old->refresh();
        old->send("ended");
    }
    if (next && s.focus.lock() == next) {
        next->refresh();
        next->send("began");
    }
}

TextFieldPtr keyboardFocus() {
    TextFieldPtr f = state().focus.lock();
    return f && !f->removed() ? f : nullptr;
}

std::vector<TextFieldPtr> textFields() {
    std::vector<TextFieldPtr> out;
    for (const auto& w : state().fields)
        if (auto f = w.lock(); f && !f->removed())
            out.push_back(f);
    return out;
}

bool text_input(const std::string& utf8) {
    TextFieldPtr f = keyboardFocus();
    if (!f)
        return false;
    f->type_text(utf8);
    return true;
}

bool key_input(const std::string& key_name) {
    TextFieldPtr f = keyboardFocus();
    if (!f)
        return false;
    if (key_name == "deleteBack") {
        f->delete_back();
        return true;
    }
    if (key_name == "enter") {
        f->submit();
        return true;
    }
    if (key_name == "escape") {
        setKeyboardFocus(nullptr);
        return true;
    }
    return false;
}

bool keyboard_wanted() {
    return keyboardFocus() != nullptr;
}

namespace detail {

bool field_key(const std::string& key_name, const std::string& phase) {
    if (!keyboardFocus() || (key_name != "deleteBack" && key_name != "enter"))
        return false;
    if (phase == "down")
        key_input(key_name);
    return true;
}

void fields_frame() {
    for (const auto& f : textFields())
        f->refresh();
}

void reset_fields() {
    auto& s = state();
    s.focus.reset();
    for (const auto& f : textFields())
        f->removeSelf();
    s.fields.clear();
}

} // namespace detail

} // namespace platform::native
