/*
 * The shared chrome of the statistics screens (see statscene.h).
 */
#include "stats/statscene.h"

#include "app/state.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "ui/button.h"
#include "ui/kit.h"
#include "ui/navbar.h"

#include <algorithm>
#include <cmath>

namespace stats {

using namespace platform;

// Builds the parts that the statistics screens have in common and wires their touches. The add_
// helpers put their objects into the view they are given, taking positions from the visible area
// and colours from the theme, and is_theme50() chooses the look at the moment of drawing.
// add_button_band() stacks the banner box, a touch band and the link buttons, and the top it
// returns can serve as the bottom of add_list(). Presses arrive through on_release() or a list's
// row handler, and leave_to() takes the user to the next screen.
std::string image_folder() {
    return ui::is_theme50() ? ui::theme50_folder() : std::string("graphics/theme0/");
}

Rgba row_text_colour() {
    const core::ThemeColours& th = core::theme();
    return ui::is_theme50() ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor))
                            : ui::rgba(th.listtextcolor);
}

void on_release(DisplayObject& object, std::function<void()> fn) {
    // The object keeps this listener, so a strong pointer in it would make the object hold itself
    // alive.
    std::weak_ptr<DisplayObject> weak = object.shared_from_this();
    object.addTouchListener([weak, fn = std::move(fn)](const TouchEvent& e) {
        auto self = weak.lock();
        if (!self || self->removed())
            return true;
        switch (e.phase) {
        case TouchPhase::began:
            // With the focus set, the end of this touch comes back here even when the finger has
            // left the object, which is why the end tests the bounds.
            Display::setFocus(self, e.id);
            break;
        case TouchPhase::ended:
        case TouchPhase::cancelled: {
            // A touch that began elsewhere has not set the focus to this object, so its end is no
            // press.
            if (Display::focus(e.id) != self)
                break;
            // The focus goes back on a cancelled touch too, and before fn runs; otherwise it would
            // stay on an object that fn may have removed.
            Display::setFocus(nullptr, e.id);
            // The handler may leave the screen and take the object with it.
            const bool inside = self->contentBounds().contains(e.x, e.y);
            // Moves change nothing, so a finger that slides off and returns before lifting still
            // presses; a cancelled touch never does.
            if (e.phase == TouchPhase::ended && inside && fn)
                fn();
            break;
        }
        case TouchPhase::moved:
            break;
        }
        return true;
    });
}

StatScene::~StatScene() = default;

void StatScene::leave_to(const std::string& scene) {
    core::audiotap();
    gotoscene(scene);
}

void StatScene::backBtnRelease() {
    leave_to(parent_scene());
}

StatScene::TitleBar StatScene::stat_title_bar(std::string text, const std::string& icon, double icon_width,
                                              std::string classic_back) {
    TitleBar bar;
    bar.text = std::move(text);
    bar.icon = ui::theme50_folder() + icon;
    bar.icon_width = icon_width;
    bar.icon_place = IconPlace::one_size_right;
    bar.back_image = std::move(classic_back);
    bar.title_name = "title";
    return bar;
}

StatScene::TitleBar StatScene::list_title_bar(std::string text, std::string classic_back,
                                              const ui::tableView::ListPtr& list) {
    TitleBar bar =
        stat_title_bar(std::move(text), "listview.png", 1.4, std::move(classic_back)); // 179 by 128 pixels
    // The lambda holds a reference to the caller's pointer, so the bar can be made while the list
    // is still null and finds it later. The pointer must outlive the bar: a member will do, a
    // local or temporary will not.
    bar.on_title = [&list] {
        if (list)
            list->scrollTo(k_list_top);
    };
    return bar;
}

ObjectPtr StatScene::add_mail_button(Group& view, std::function<void()> fn) {
    const double x = ui::min_vis_x() + ui::visible_width() - 60;
    if (!ui::is_theme50()) {
        ui::ButtonOptions options;
        options.parent = &view;
        options.defaultFile = core::theme().listmailbtn;
        options.onRelease = [fn](const TouchEvent&) {
            fn();
            return true;
        };
        GroupPtr button = ui::newImageButton(options);
        button->x = x;
        button->y = ui::kit().movenavbarfromtop;
        button->name = "mail";
        return button;
    }
    // The envelope picture is 199 by 128 pixels.
    ImagePtr icon =
        Display::newImageRect(&view, ui::theme50_folder() + "partneremail2.png", Folder::Resource, 62, 40);
    icon->x = x;
    icon->y = 50;
    ui::fill_with(*icon, ui::derir().trashButton);
    icon->name = "mail";
    // The picture is small; a larger invisible area takes the touch.
    auto area = Display::newRect(&view, x - 50, 5, 100, 90);
    // The area is centred on the icon: 50 units to either side of x, and from 5 to 95 around y 50.
    area->isVisible = false;
    // A hidden object gets no touches unless it is marked hit-testable.
    area->isHitTestable = true;
    area->name = "mail area";
    on_release(*area, std::move(fn));
    // Only the picture is returned; moving or hiding it leaves the touch area where it is.
    return icon;
}

void StatScene::add_link_buttons(Group& view, double y, const std::vector<LinkButton>& buttons,
                                 LinkTurn turn) {
    if (buttons.empty())
        return;
    const bool modern = ui::is_theme50();
    const double w = ui::visible_width();
    const double n = static_cast<double>(buttons.size());
    const double gap = 16;
    // The classic picture is 300 by 70 pixels; it is not drawn wider.
    const double bw = std::min(300.0, (w - gap * (n + 1)) / n);
    const double bh = 70;
    const Rgba text_colour =
        modern ? ui::rgba(ui::derir().confirmButtonText) : ui::rgba(core::theme().listtextcolor);
    // For a visible width of 640, two buttons get (640 - 48) / 2 = 296 each, 608 in total, and
    // start 16 from the edge; a single one stops at 300 and starts at 170.
    const double total = bw * n + gap * (n - 1);
    double left = ui::min_vis_x() + (w - total) / 2;
    for (const LinkButton& b : buttons) {
        GroupPtr g = Display::newGroup(&view);
        if (modern) {
            // Drawn around the group's origin, so that the group's x and y place the button's
            // centre.
            auto rect = Display::newRect(g.get(), -bw / 2, -bh / 2, bw, bh);
            ui::fill_with(*rect, ui::derir().confirmButton);
        } else {
            ImagePtr face =
                Display::newImageRect(g.get(), core::theme().listlnkbtn, Folder::Resource, bw, bh);
            face->x = 0;
            face->y = 0;
            // Only the picture turns, not the group, so the label stays upright.
            if (turn == LinkTurn::turned)
                face->rotation = 180;
        }
        TextOptions o;
        o.text = b.label;
        o.font = app::state().systemFontBold;
        o.fontSize = 26;
        TextPtr label = Display::newText(g.get(), o);
        label->setTextColor(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
        // A long label is scaled in both directions to keep its proportions: on a button 300 wide
        // the limit is 270, so a label of 360 is drawn at 0.75.
        if (label->width() > bw * 0.9 && label->width() > 0)
            label->xScale = label->yScale = bw * 0.9 / label->width();
        label->x = 0;
        label->y = 0;
        g->x = left + bw / 2;
        g->y = y;
        g->name = b.name;
        on_release(*g, b.on_release);
        left += bw + gap;
    }
}

double StatScene::add_banner_box(Group& view) {
    const double banner = app::state().bannerHeight;
    const double top = ui::min_vis_y() + ui::visible_height() - banner;
    auto box = Display::newRect(&view, ui::min_vis_x(), top, ui::visible_width(), banner);
    ui::fill_with(*box, core::theme().listadbottombox);
    box->name = "banner box";
    box->addTouchListener([](const TouchEvent&) { return true; });
    if (!ui::is_theme50()) {
        ImagePtr ad = Display::newImage(&view, "graphics/theme0/pelun-ad.png", Folder::Resource);
        ad->x = ui::min_vis_x() + ui::visible_width() / 2;
        ad->y = top + banner / 2;
        ad->alpha = 0.1;
    }
    return top;
}

// With a visible area from 0 to 1136 and a banner of 100, the box starts at 1036, the band at 916,
// and the buttons are centred on 976. The touch band goes in before the buttons; the other way
// round it would cover them and take their touches.
double StatScene::add_button_band(Group& view, const std::vector<LinkButton>& buttons, LinkTurn turn) {
    const double top = add_banner_box(view) - k_button_band_height;
    add_touch_band(view, top, k_button_band_height);
    add_link_buttons(view, top + k_button_band_height / 2, buttons, turn);
    return top;
}

ui::tableView::ListPtr StatScene::add_list(Group& view, std::vector<Json> data, double bottom,
                                           ui::tableView::RowCallback build_row,
                                           std::function<void(int)> on_row) {
    const std::string folder = image_folder();
    ui::tableView::ListOptions options;
    options.data = std::move(data);
    options.defaultImage = folder + "listItemBg.png";
    options.over = folder + "listItemBg_over.png";
    options.top = k_list_top;
    options.bottom = bottom;
    options.preventCategoryHeaders = true;
    options.useDefaultCells = true;
    options.backgroundColor = ui::rgba(core::theme().listbackcolor);
    options.callback = std::move(build_row);
    options.onRelease = [on_row = std::move(on_row)](const TouchEvent& e) {
        // The type is tested before get<int>(), which needs a number; a row without such an id is
        // swallowed silently.
        if (on_row && e.target && e.target->tag.contains("id") && e.target->tag["id"].is_number())
            on_row(e.target->tag["id"].get<int>());
        return true;
    };
    ui::tableView::ListPtr list = ui::tableView::newList(std::move(options));
    // Places count from 1, so the list goes in just above the first object, which must be the page
    // background. Whatever else is already in the view, such as a button band, moves up and stays
    // in front of the rows.
    if (list && list->group())
        view.insert(2, list->group());
    return list;
}

ShapePtr StatScene::add_touch_band(Group& view, double top, double height) {
    auto band = Display::newRect(&view, ui::min_vis_x(), top, ui::visible_width(), height);
    ui::fill_with(*band, core::theme().listpageback);
    band->name = "button band";
    band->addTouchListener([](const TouchEvent&) { return true; });
    // Taps are delivered apart from touches, so the touch listener alone would let them through to
    // what lies behind.
    band->addTapListener([](const TapEvent&) { return true; });
    return band;
}

} // namespace stats
