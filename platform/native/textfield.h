/*
 * Text fields (one line) and text boxes (several lines). On a phone they
 * are views of the operating system above the app's drawing; here they are
 * drawn by the native layer, in its overlay, as a box with the text (or the
 * placeholder) and a caret while they have the keyboard focus.
 *
 * A field is placed like a display object: made at its top-left corner,
 * then x and y name its centre. The text changes by typing (the window's
 * keyboard, the driver's `type`) or by setText; only typing reports
 * "userInput" events to the listeners:
 *   began      the field got the keyboard focus
 *   editing    text changed: newCharacters, oldText, startPosition (1-based
 *              position of the first changed character), text
 *   submitted  the return key in a text field (a text box takes a new line)
 *   ended      the field lost the keyboard focus
 * Every event also carries the field's text in "text".
 */
#pragma once

#include "platform/display/display.h"
#include "platform/runtime/event.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::native {

enum class InputType { standard, decimal, number, phone, email };
// The engine's names: "default", "decimal", "number", "phone", "email".
// An unknown name gives the default keyboard.
InputType input_type_from(const std::string& name);
const char* to_string(InputType type);

class TextField : public Group {
  public:
    enum class Lines { one, many };
    struct Passkey {
        explicit Passkey() = default;
    };
    TextField(Passkey, Lines lines, double width, double height);

    const std::string& text() const { return m_text; }
    // The text's length in characters.
    std::size_t length() const { return m_length; }
    // Sets the text from code; no event is sent. A text longer than
    // maxLength stays whole; typing then adds nothing until it is shorter.
    void setText(const std::string& text);

    std::string placeholder;
    bool isSecure = false;
    InputType inputType = InputType::standard;
    // Text boxes: false makes a box that shows its text but takes no typing.
    bool isEditable = true;
    std::string font = "Helvetica";
    double fontSize = 24;
    Rgba textColor{0, 0, 0, 255};
    TextAlign align = TextAlign::left;
    // The most characters that typing leaves in the field (0: no limit).
    std::size_t maxLength = 0;

    void setTextColor(double r, double g, double b, double a = 255) { textColor = {r, g, b, a}; }
    void resize(double width, double height);
    double fieldWidth() const { return m_w; }
    double fieldHeight() const { return m_h; }
    Lines lines() const { return m_lines; }

    ListenerId addUserInputListener(Listener fn);
    void removeUserInputListener(ListenerId id);

    // Typing at the field: inserts text at the end (one editing event per
    // call), filtered by the input type and cut where maxLength is reached.
    // A "\n" submits a text field and is a new line in a text box. Returns
    // false when nothing was taken.
    bool type_text(const std::string& utf8);
    // Removes the last character, with an editing event.
    bool delete_back();
    // The return key.
    void submit();

    // Re-draws the box from the fields above; the native layer calls it
    // every frame and after each change.
    void refresh();
    bool has_focus() const;

    void send(const std::string& phase, Json extra = Json::object());

  protected:
    void on_removed() override;

  private:
    // What the label shows: the placeholder, or as much of the end of the
    // text (bullets for a secure field) as the box has room for.
    std::string visible_text() const;
    std::string visible_end_of_line(double room_w) const;
    std::string visible_end_of_lines(const std::string& text, double room_w, double room_h) const;
    // What the label was made from; a label is made again only when one of
    // these changes, so that a frame does not go over the whole text.
    struct LabelSource {
        std::uint64_t revision = 0;
        std::string font, placeholder;
        double size = 0, room_w = 0, room_h = 0;
        bool secure = false;
        bool operator==(const LabelSource&) const = default;
    };
    LabelSource label_source() const;

    Lines m_lines;
    double m_w, m_h;
    std::string m_text;
    std::size_t m_length = 0;
    std::uint64_t m_revision = 0; // counts the changes of the text
    LabelSource m_label_source;
    ShapePtr m_box;
    TextPtr m_label;
    ShapePtr m_caret;
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
};

using TextFieldPtr = std::shared_ptr<TextField>;

// native.newTextField and native.newTextBox: made at (left, top) with the
// given size, in the native overlay.
TextFieldPtr newTextField(double left, double top, double width, double height);
TextFieldPtr newTextBox(double left, double top, double width, double height);

// Gives the keyboard focus to a field ("began"; the field that had it gets
// "ended"), or takes it away with nullptr (the keyboard is dismissed).
void setKeyboardFocus(const TextFieldPtr& field);
TextFieldPtr keyboardFocus();

// The text fields and boxes that exist, oldest first.
std::vector<TextFieldPtr> textFields();

} // namespace platform::native
