/*
 * The shared controls of the backup screens (see look.h).
 */
#include "backup/screens/look.h"

#include "app/state.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/render/render.h"
#include "ui/kit.h"

#include <algorithm>

namespace backup::screens {

using namespace platform;

// Builds the buttons, texts, switches and fields of the backup screens from display groups and
// native controls, choosing pictures and colours by ui::is_theme50(). Buttons and switches are
// groups whose children lie around the group's origin, so placing the group places everything in
// it. Later changes work on the children: a button's label is found by its name, while a switch
// has its picture replaced. Touches go through on_release, and native fields are made by add_field
// and must be given back through drop_field.
std::string failure_reason(const std::string& message) {
    // The search for quote, colon and space runs from the end, so a file name holding the same
    // marks does not cut the reason short. The mark is three characters long: 'write "a.xml": No
    // space left on device' gives "No space left on device".
    const std::size_t colon = message.rfind("\": ");
    return colon == std::string::npos ? message : message.substr(colon + 3);
}

std::string text_or(const char* key, const char* wording) {
    const std::string& text = l10n::lg(key);
    return text.empty() ? std::string(wording) : text;
}

void subscription_refused_alert() {
    // The two texts have no wording in the language tables yet.
    native::showAlert(text_or("something_wrong", "Something went wrong"),
                      text_or("no_server", "The server could not take your address. Please try again later."),
                      {l10n::lg("lg_ok")});
}

void on_release(DisplayObject& object, std::function<void()> action) {
    // The listener owns the action from here on. An empty action is allowed: the object then
    // swallows its touches and does nothing.
    object.addTouchListener([action = std::move(action)](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended && action)
            action();
        return true;
    });
}

GroupPtr action_button(Group& parent, const std::string& label, double x, double y, const ButtonLook& look,
                       std::function<void()> action) {
    GroupPtr button = Display::newGroup();
    parent.insert(button);
    const bool modern = ui::is_theme50();
    ObjectPtr face;
    Rgba text_colour;
    if (modern) {
        auto rect =
            Display::newRect(button.get(), -look.width / 2, -look.height / 2, look.width, look.height);
        ui::fill_with(*rect, ui::derir().confirmButton);
        text_colour = ui::rgba(ui::derir().confirmButtonText);
        face = rect;
    } else {
        auto image = Display::newImageRect(button.get(), core::theme().listbtn, Folder::Resource, look.width,
                                           look.height);
        image->x = 0;
        image->y = 0;
        text_colour = ui::rgba(core::theme().listtextcolor);
        face = image;
    }
    face->name = "button";
    const double icon_size = look.height * 0.7;
    // The icon's room is taken off both sides below, which keeps the label centred. With the
    // default look the label is 560 - 80 = 480 wide; with an icon of 70 plus its margin of 20 it
    // is 480 - 180 = 300.
    const double room_left = look.icon.empty() ? 0 : icon_size + 20;
    TextOptions options;
    options.text = label;
    options.font = app::state().systemFontBold;
    options.fontSize = look.font_size;
    options.width = look.width - 80 - 2 * room_left;
    options.align = TextAlign::center;
    // A word longer than the label's box would break inside itself (a long
    // German word): the label's size goes down until its longest word fits.
    double longest = 0;
    {
        TextOptions word = options;
        // Width 0 turns wrapping off, so each probe measures the full length of one word.
        word.width = 0;
        std::size_t start = 0;
        while (start <= label.size()) {
            std::size_t end = label.find_first_of(" \n", start);
            if (end == std::string::npos)
                end = label.size();
            // Two separators in a row, or an empty label, give an empty word, which is skipped.
            if (end > start) {
                word.text = label.substr(start, end - start);
                TextPtr probe = Display::newText(nullptr, word);
                longest = std::max(longest, probe->width());
                probe->removeSelf();
            }
            start = end + 1;
        }
    }
    // A longest word of 600 in a box of 480 takes the font from 34 to 27.2. The box can be zero or
    // negative on a narrow button with an icon, and the size is then left alone.
    if (longest > options.width && options.width > 0)
        options.fontSize *= options.width / longest;
    TextPtr text = Display::newText(button.get(), options);
    // A label that wraps beyond the button is shrunk to fit its height,
    // unless on one line it can stay larger: then it takes one line.
    if (text->height() > look.height * 0.9 && text->height() > 0) {
        // With a height of 100, a wrapped text 120 high would be scaled by 90 / 120 = 0.75. If the
        // same label on one line is 600 wide in a box of 480, it needs only 0.8, so the single
        // line wins. The one-line scale is capped at 1 and is 0 when the text has no size, which
        // keeps the wrapped form.
        const double wrapped = look.height * 0.9 / text->height();
        TextOptions line = options;
        line.width = 0;
        TextPtr single = Display::newText(nullptr, line);
        const double one_line =
            single->width() > 0 && single->height() > 0
                ? std::min({1.0, options.width / single->width(), look.height * 0.9 / single->height()})
                : 0;
        single->removeSelf();
        if (one_line > wrapped) {
            text->removeSelf();
            text = Display::newText(button.get(), line);
            text->xScale = text->yScale = one_line;
        } else {
            text->xScale = text->yScale = wrapped;
        }
    }
    // Colour, position and name are set only now because the one-line case may have replaced the
    // text object.
    text->setTextColor(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
    text->x = 0;
    text->y = 0;
    text->name = "label";
    if (!look.icon.empty()) {
        auto icon = Display::newImageRect(button.get(), look.icon, Folder::Resource, icon_size, icon_size);
        icon->x = -look.width / 2 + 20 + icon_size / 2;
        icon->y = 0;
        if (modern)
            ui::fill_with(*icon, ui::derir().confirmButtonText);
        icon->name = "icon";
    }
    button->x = x;
    button->y = y;
    on_release(*button, std::move(action));
    return button;
}

// Only the text changes: the font size and scale that action_button worked out for the first label
// are not worked out again.
void set_button_label(Group& button, const std::string& label) {
    for (int i = 1; i <= button.numChildren(); ++i)
        if (auto text = std::dynamic_pointer_cast<TextObject>(button.child(i)); text && text->name == "label")
            text->setText(label);
}

TextPtr add_text(Group& parent, const std::string& text, double x, double y, double font_size,
                 double anchor_x, double width, bool bold) {
    TextOptions options;
    options.text = text;
    options.font = bold ? app::state().systemFontBold : app::state().systemFont;
    options.fontSize = font_size;
    options.width = width;
    // The alignment follows the anchor, so the lines of a wrapped text lean towards the edge that
    // x fixes.
    options.align = anchor_x >= 1 ? TextAlign::right : anchor_x > 0 ? TextAlign::center : TextAlign::left;
    TextPtr label = Display::newText(&parent, options);
    const core::ThemeColours& th = core::theme();
    const Rgba colour = ui::is_theme50() ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor))
                                         : ui::rgba(th.listtextcolor);
    label->setTextColor(colour.r, colour.g, colour.b, colour.a);
    label->anchorX = anchor_x;
    label->x = x;
    label->y = y;
    return label;
}

std::string switch_image(bool on) {
    const std::string folder = ui::is_theme50() ? ui::theme50_folder() : std::string("graphics/theme0/");
    return folder + (on ? "switch_on.png" : "switch_off.png");
}

GroupPtr add_switch(Group& parent, bool on, double x, double y) {
    GroupPtr button = Display::newGroup();
    parent.insert(button);
    button->x = x;
    button->y = y;
    set_switch(*button, on);
    return button;
}

void set_switch(Group& button, bool on) {
    // The group is emptied, not replaced, so its position and the touch listener a screen has put
    // on it stay in force.
    while (button.numChildren() > 0)
        button.child(button.numChildren())->removeSelf();
    ImagePtr image = Display::newImageRect(&button, switch_image(on), Folder::Resource, 120, 72);
    image->x = 0;
    image->y = 0;
    // The flat pictures of theme 50 are white and take the colours of the
    // list's on and off states.
    if (ui::is_theme50())
        ui::fill_with(*image, on ? ui::derir().listItemOn : ui::derir().listItemOff);
    // Picture and group both carry the state in their names, so either one tells how the switch
    // stands.
    image->name = on ? "switch on" : "switch off";
    button.name = on ? "switch on" : "switch off";
}

native::TextFieldPtr add_field(double left, double top, double width, double height, const std::string& text,
                               double font_size, FieldFit fit) {
    native::TextFieldPtr field = native::newTextField(left, top, width, height);
    if (fit == FieldFit::whole) {
        // The field keeps a margin inside its frame on both sides and room
        // for the caret after the last character.
        const double room = width - 2 * 10 - 6;
        // Each turn takes 3 percent off the size until the text fits or the size has reached 12 or
        // just below, so a very long text may still not show whole.
        while (font_size > 12 &&
               platform::measure_text(text, field->font, font_size, 0, platform::TextAlign::left).width >
                   room)
            font_size *= 0.97;
    }
    field->fontSize = font_size;
    field->inputType = native::InputType::standard;
    field->setText(text);
    return field;
}

void drop_field(native::TextFieldPtr& field) {
    if (!field)
        return;
    // The focus is given up while the field still exists. The reset afterwards makes a second call
    // do nothing, so both build and on_remove of a screen may call this.
    if (native::keyboardFocus() == field)
        native::setKeyboardFocus(nullptr);
    field->removeSelf();
    field.reset();
}

int wheel_row(const ui::newPicker::Made& wheel, const platform::native::PickerWheelPtr& native) {
    // The kit's picker is asked first; the native wheel counts only when there is none.
    if (wheel.picker)
        return wheel.picker->getIndex();
    if (native) {
        const auto values = native->getValues();
        return values.empty() ? 0 : values.front().index;
    }
    return 0;
}

void pick_wheel_row(const ui::newPicker::Made& wheel, const platform::native::PickerWheelPtr& native,
                    int row) {
    if (wheel.picker)
        wheel.picker->setIndex(row);
    // The wheel has its rows in column 1, the same one that wheel_row reads with front().
    if (native)
        native->selectValue(1, row);
}

} // namespace backup::screens
