/*
 * What the settings list screens build alike (see listrows.h).
 */
#include "settings/listrows.h"

#include "app/state.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "settings/look.h"
#include "ui/kit.h"

#include <utility>

namespace settings {

using namespace platform;

namespace {

// Searches depth first and returns the first match, or null. The object passed in is not compared
// itself, only what lies below it, so a name should occur once within a row. The cast relies on
// the kind test before it, and children count from 1.
ObjectPtr find_named(const DisplayObject& object, const std::string& name) {
    if (object.kind() != DisplayObject::Kind::Group)
        return nullptr;
    const auto& group = static_cast<const Group&>(object);
    for (int i = 1; i <= group.numChildren(); ++i) {
        ObjectPtr child = group.child(i);
        if (child->name == name)
            return child;
        if (ObjectPtr inner = find_named(*child, name))
            return inner;
    }
    return nullptr;
}

} // namespace

// The order vector is passed on as a pointer, so the caller keeps it alive as long as the list.
// The result can be null, and the caller has to test for that.
ui::tableView::ListPtr add_settings_list(Group& view, std::vector<Json> data, std::vector<Json>* order,
                                         ui::tableView::RowHandler on_release,
                                         ui::tableView::RowCallback build_row, bool no_headers) {
    const bool look50 = modern();
    ui::tableView::ListOptions options;
    options.data = std::move(data);
    options.defaultImage = image_folder() + "listItemBg.png";
    options.over = image_folder() + "listItemBg_over.png";
    options.onRelease = std::move(on_release);
    options.top = 100;
    options.bottom = 150;
    options.cat = "category";
    options.order = order;
    options.preventCategoryHeaders = no_headers;
    options.isDerirHeader = look50;
    options.backgroundColor = ui::rgba(core::theme().listbackcolor);
    options.useDefaultCells = true;
    options.callback = std::move(build_row);
    ui::tableView::ListPtr list = ui::tableView::newList(std::move(options));
    // Position 2 puts the list directly above the view's first child, not on top of everything
    // already there.
    if (list && list->group())
        view.insert(2, list->group());
    return list;
}

Rgba list_text_colour() {
    const core::ThemeColours& th = core::theme();
    return modern() ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor))
                    : ui::rgba(th.listtextcolor);
}

// With TitleFit::shorten the text itself is cut to the room; otherwise a title that is too wide is
// scaled down evenly, so 400 wide in a room of 300 gets 0.75. A title that fits keeps its size.
TextPtr add_row_title(Group& row, const std::string& text, double size, double room, TitleFit fit,
                      double inset, double y) {
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    const Rgba colour = list_text_colour();
    TextOptions o;
    o.text = text;
    o.font = app::state().systemFontBold;
    o.fontSize = size;
    TextPtr title = Display::newText(&row, o);
    title->setTextColor(colour.r, colour.g, colour.b, colour.a);
    if (fit == TitleFit::shorten)
        shorten_to_fit(*title, room);
    else if (title->width() > room && title->width() > 0)
        title->xScale = title->yScale = room / title->width();
    // The title is anchored at the side where reading starts, so its length changes only the far
    // end. An inset of 130 puts its right edge at w - 130 in a mirrored layout.
    title->anchorX = rtl ? 1 : 0;
    title->x = rtl ? w - inset : inset;
    title->y = y;
    title->name = "title";
    return title;
}

// Returns null when the picture cannot be loaded, so the caller tests the result before using it.
ImagePtr add_more_arrow(Group& row, const Rgba& colour, double alpha, double y) {
    ImagePtr more = Display::newImage(&row, "graphics/theme0/list_more.png", Folder::Resource);
    if (!more)
        return more;
    const bool rtl = l10n::mirrored_layout();
    more->x = rtl ? 40 : ui::visible_width() - 40;
    more->y = y;
    more->alpha = alpha;
    more->setFillColor(colour.r, colour.g, colour.b, colour.a);
    // The negative scale flips the arrow, so it points to the left in a mirrored layout.
    if (rtl)
        more->xScale = -1;
    more->name = "more";
    return more;
}

// Only the horizontal position is compared, so the full height of the row counts. A button from
// 688 to 748 with a margin of 20 accepts x from 668 to 768. Without a target or an object of that
// name the answer is false.
bool released_on(const TouchEvent& event, const std::string& name, double margin) {
    ObjectPtr object = event.target ? find_named(*event.target, name) : nullptr;
    if (!object)
        return false;
    const Bounds b = object->contentBounds();
    return event.x >= b.xMin - margin && event.x <= b.xMax + margin;
}

} // namespace settings
