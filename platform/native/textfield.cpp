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
#include <string_view>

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

bool is_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte length of the code point that starts at i (a byte of a broken
// sequence stands alone).
std::size_t code_point_size(const std::string& text, std::size_t i) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + n > text.size())
        return 1;
    for (std::size_t k = 1; k < n; ++k)
        if (!is_continuation(text[i + k]))
            return 1;
    return n;
}

// Splits UTF-8 text into code points.
std::vector<std::string> code_points(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
        n = code_point_size(text, i);
        out.push_back(text.substr(i, n));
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
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += code_point_size(text, i))
        ++n;
    return n;
}

// Where the last code point of text[0, end) begins: the lead byte of a
// whole sequence that ends there, else the last byte on its own.
std::size_t last_code_point_start(const std::string& text, std::size_t end) {
    for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
        const std::size_t i = end - back;
        if (!is_continuation(text[i]))
            return code_point_size(text, i) == back ? i : end - 1;
    }
    return end - 1;
}

// Where the last `count` code points of a text begin.
std::size_t start_of_last(const std::string& text, std::size_t count) {
    std::size_t i = text.size();
    for (; count > 0 && i > 0; --count)
        i = last_code_point_start(text, i);
    return i;
}

// However narrow its characters, no field shows more than this of its
// text; the most that a screen can hold is far less.
constexpr std::size_t k_most_shown = 8192;
// A long paragraph of a text box is laid out a piece at a time, from its
// end, until the box is full: a piece holds about twice what the box could
// show in narrow letters, within these bounds.
constexpr std::size_t k_least_piece = 512;
constexpr std::size_t k_most_piece = 4096;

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
    m_length = length_of(m_text);
    ++m_revision;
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
        Runtime::get().run_catching([&] { fn(e); }, "userInput listener");
    }
}

bool TextField::type_text(const std::string& utf8) {
    if (removed() || (m_lines == Lines::many && !isEditable))
        return false;
    // The characters that the field still has room for.
    std::size_t room = maxLength == 0 ? std::string::npos : maxLength - std::min(maxLength, m_length);
    std::string accepted;
    std::size_t count = 0;
    bool submit_after = false;
    for (const auto& cp : code_points(utf8)) {
        if (cp == "\r")
            continue;
        if (cp == "\n" && m_lines == Lines::one) {
            submit_after = true;
            break;
        }
        if (room == 0)
            continue;
        if (cp == "\n" || keyboard_has(inputType, cp)) {
            accepted += cp;
            ++count;
            if (room != std::string::npos)
                --room;
        }
    }
    bool took = false;
    if (!accepted.empty()) {
        // The event copies the text twice; a field that nobody listens to
        // (a long note) is spared that.
        const bool heard = !m_listeners.empty();
        Json edit;
        if (heard)
            edit = Json{{"newCharacters", accepted},
                        {"oldText", m_text},
                        {"startPosition", static_cast<double>(m_length + 1)}};
        m_text += accepted;
        m_length += count;
        ++m_revision;
        refresh();
        if (heard) {
            edit["text"] = m_text;
            send("editing", std::move(edit));
        }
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
    const bool heard = !m_listeners.empty();
    Json edit;
    if (heard)
        edit = Json{
            {"newCharacters", ""}, {"oldText", m_text}, {"startPosition", static_cast<double>(m_length)}};
    m_text.resize(last_code_point_start(m_text, m_text.size()));
    --m_length;
    ++m_revision;
    refresh();
    if (heard) {
        edit["text"] = m_text;
        send("editing", std::move(edit));
    }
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

TextField::LabelSource TextField::label_source() const {
    LabelSource source;
    source.revision = m_revision;
    source.font = font;
    source.size = fontSize;
    source.room_w = std::max(0.0, m_w - 2 * k_pad);
    source.room_h = std::max(0.0, m_h - 2 * k_pad);
    source.secure = isSecure;
    if (m_text.empty())
        source.placeholder = placeholder;
    return source;
}

// Only the end of a long text can be in view (the phone scrolls to the
// caret, which stays at the end), so only that end is measured and laid
// out: typing costs the same whatever the length of the text.
std::string TextField::visible_text() const {
    if (m_text.empty())
        return placeholder;
    const double room_w = std::max(0.0, m_w - 2 * k_pad);
    if (m_lines == Lines::one)
        return visible_end_of_line(room_w);
    const double room_h = std::max(0.0, m_h - 2 * k_pad);
    if (!isSecure)
        return visible_end_of_lines(m_text, room_w, room_h);
    std::string dots;
    for (std::size_t i = 0, n = std::min(m_length, k_most_shown / 3); i < n; ++i)
        dots += "\u2022";
    return visible_end_of_lines(dots, room_w, room_h);
}

// The most characters from the end of the text that fit on the line: a
// guess that is doubled while it fits, then halved in between.
std::string TextField::visible_end_of_line(double room_w) const {
    const std::size_t most_dots = k_most_shown / 3;
    auto last = [&](std::size_t count) {
        if (!isSecure)
            return m_text.substr(start_of_last(m_text, count));
        std::string dots;
        for (std::size_t i = 0; i < count; ++i)
            dots += "\u2022";
        return dots;
    };
    DisplayServices& services = display_services();
    auto fits = [&](const std::string& text) {
        return services.measure_text(text, font, fontSize, 0, align).width <= room_w;
    };
    const std::size_t total = isSecure ? std::min(m_length, most_dots) : m_length;
    std::size_t fitting = 0;
    std::size_t too_many = total + 1;
    std::size_t count = std::clamp<std::size_t>(
        static_cast<std::size_t>(room_w / std::max(1.0, 0.5 * fontSize)), 1, std::max<std::size_t>(total, 1));
    for (;;) {
        const std::string text = last(count);
        if (!fits(text)) {
            too_many = count;
            break;
        }
        fitting = count;
        if (count >= total || text.size() >= k_most_shown / 2)
            return text;
        count = std::min(total, count * 2);
    }
    while (too_many - fitting > 1) {
        const std::size_t middle = fitting + (too_many - fitting) / 2;
        if (fits(last(middle)))
            fitting = middle;
        else
            too_many = middle;
    }
    // A character wider than the whole field is still shown.
    return last(std::max<std::size_t>(fitting, 1));
}

// The last lines of a text box's text that fit in its height. The text is
// laid out from its end, a paragraph (or a piece of a long one) at a time,
// and shown from the first line that fits, so that the label wraps it
// exactly as the layout did.
std::string TextField::visible_end_of_lines(const std::string& text, double room_w, double room_h) const {
    const double letter = std::max(1.0, fontSize);
    const auto letters =
        static_cast<std::size_t>((room_w / (0.25 * letter) + 1) * (room_h / (0.9 * letter) + 1));
    const std::size_t piece_size = std::clamp<std::size_t>(2 * letters, k_least_piece, k_most_piece);
    std::size_t start = text.size(); // where the shown part begins
    std::size_t end = text.size();   // what is still to be laid out ends here
    double height = 0;
    bool any = false, at_end = true;
    while (text.size() - start < k_most_shown) {
        // A piece after the end holds no line end of its own: the line end
        // belongs to the lines that were laid out already.
        std::size_t piece_end = end;
        if (!at_end && piece_end > 0 && text[piece_end - 1] == '\n')
            --piece_end;
        std::size_t begin = piece_end > piece_size ? piece_end - piece_size : 0;
        if (begin > 0) {
            const std::string_view window(text.data() + begin, piece_end - begin);
            const std::size_t line_end = window.find('\n');
            if (line_end != std::string_view::npos) {
                begin += line_end + 1;
            } else {
                // A piece of a paragraph begins after a blank where there is one.
                const std::size_t blank = window.substr(0, piece_size / 4).find(' ');
                if (blank != std::string_view::npos)
                    begin += blank + 1;
                while (begin < piece_end && is_continuation(text[begin]))
                    ++begin;
            }
        }
        const std::string piece = text.substr(begin, piece_end - begin);
        const auto lines = text_lines_of(piece, font, fontSize, room_w);
        // The first line of a piece cut out of a paragraph is only the end
        // of a line: it is laid out again with the piece before.
        const bool cut = begin > 0 && text[begin - 1] != '\n' && lines.size() > 1;
        bool full = false;
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (cut && line + 1 == lines.rend())
                break;
            const double h = std::max(0.0, line->bottom - line->top);
            if (any && height + h > room_h + 0.01) {
                full = true;
                break;
            }
            any = true;
            height += h;
            start = begin + std::min(line->start, piece.size());
        }
        const std::size_t next_end = cut ? start : begin;
        if (full || next_end == 0 || (next_end >= end && !at_end))
            break;
        end = next_end;
        at_end = false;
    }
    return text.substr(start);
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
    const bool is_placeholder = m_text.empty();
    const Rgba colour = is_placeholder ? Rgba{150, 150, 150, 255} : textColor;
    LabelSource source = label_source();
    if (!m_label || source != m_label_source) {
        if (m_label)
            m_label->removeSelf();
        TextOptions o;
        o.font = font;
        o.fontSize = fontSize;
        o.align = align;
        o.width = m_lines == Lines::many ? source.room_w : 0;
        o.text = visible_text();
        m_label = Display::newText(this, o);
        m_label_source = std::move(source);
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
