/*
 * The calendar's shared drawing helpers (see drawing.h).
 */
#include "calendar/drawing.h"

#include "app/state.h"

namespace calendar {

using namespace platform;

TextPtr bold_text(Group* parent, const std::string& text, double size, const Rgba& colour, TextAlign align,
                  double width) {
    TextOptions o;
    o.text = text;
    o.font = app::state().systemFontBold;
    o.fontSize = size;
    o.align = align;
    o.width = width;
    TextPtr t = Display::newText(parent, o);
    t->fill = Paint::solid(colour);
    return t;
}

} // namespace calendar
