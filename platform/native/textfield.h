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
    // Sets the text from code; no event is sent.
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

    void setTextColor(double r, double g, double b, double a = 255) { textColor = {r, g, b, a}; }
    void resize(double width, double height);
    double fieldWidth() const { return m_w; }
    double fieldHeight() const { return m_h; }
    Lines lines() const { return m_lines; }

    ListenerId addUserInputListener(Listener fn);
    void removeUserInputListener(ListenerId id);

    // Typing at the field: inserts text at the end (one editing event per
    // call), filtered by the input type. A "\n" submits a text field and
    // is a new line in a text box. Returns false when nothing was taken.
    bool type_text(const std::string& utf8);
    // Removes the last character, with an editing event.
    bool delete_back();
    // The return key.
    void submit();

    // Re-draws the box from the fields above; the native layer calls it
    // every frame and after each change.
    void refresh();
    // The text as drawn: bullets for a secure field, the placeholder when empty.
    std::string shown_text() const;
    bool has_focus() const;

    void send(const std::string& phase, Json extra = Json::object());

  protected:
    void on_removed() override;

  private:
    Lines m_lines;
    double m_w, m_h;
    std::string m_text;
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
