/*
 * Title bar and back button.
 */
#include "ui/navbar.h"

#include "platform/render/render.h"
#include "ui/button.h"
#include "ui/kit.h"

namespace ui {

using namespace platform;

namespace navbar {

// Puts a screen's title bar, back control and add control into a group that the caller owns,
// choosing flat shapes or theme pictures by the active theme. Bar pieces are inserted before their
// titles, so the text lies on top. Vertical positions come from the kit's shared movenavbarfromtop
// except in the flat bar, which is fixed at the top. Handlers are copied or moved into the touch
// listeners, so they live as long as the objects do.
double title_size() {
    const auto& m = Display::metrics();
    // The cast avoids integer division, and the fallback ratio avoids dividing by zero before a
    // width is known. A ratio of 1.5 gives a size of 32 before unstretch_scale.
    double ratio = m.pixelWidth > 0 ? static_cast<double>(m.pixelHeight) / m.pixelWidth : 1.333;
    return 32 * (ratio / 1.5) * unstretch_scale();
}

Bar create(Group& group, const std::string& title, NavTapHandler on_tap) {
    Bar result;
    double bar_y = 0;
    if (is_theme50()) {
        auto rect = Display::newRect(&group, 0, 0, 800, 101);
        // With the top edge as anchor the bar covers y 0 to 101, so the title's centre at 50.5
        // falls on its middle.
        rect->anchorY = 0;
        rect->x = 384;
        rect->y = 0;
        fill_with(*rect, core::theme().listpageback);
        rect->addTouchListener([on_tap](const TouchEvent& e) {
            // Calling an empty std::function throws, hence the test; a cancelled touch does not
            // count as a tap.
            if (e.phase == TouchPhase::ended && on_tap)
                on_tap(NavTap{e.x, e.y, e.target});
            return true;
        });
        result.bar = rect;
        bar_y = 50.5;
    } else {
        ButtonOptions options;
        options.parent = &group;
        options.defaultFile = core::theme().listnavbarimg;
        // Here the handler is tested while building, so without one onRelease simply stays empty.
        if (on_tap)
            options.onRelease = [on_tap](const TouchEvent& e) {
                on_tap(NavTap{e.x, e.y, e.target});
                return true;
            };
        auto button = newImageButton(options);
        button->x = 384;
        button->y = kit().movenavbarfromtop;
        button->xScale = 2.5;
        button->yScale = 2.5;
        result.bar = button;
        bar_y = kit().movenavbarfromtop;
    }

    TextOptions text;
    text.text = title;
    text.font = system_font_bold;
    text.fontSize = title_size();
    result.title = Display::newText(&group, text);
    if (is_theme50())
        fill_with(*result.title, derir().navHeaderTitle);
    else
        fill_with(*result.title, core::theme().listpagetoptxt);
    result.title->x = 384;
    result.title->y = bar_y;
    return result;
}

ClassicBar create_classic(Group& group, const std::string& title, const std::string& font,
                          std::function<bool(const TouchEvent&)> on_bar,
                          std::function<bool(const TouchEvent&)> on_back, const ClassicLook& look) {
    const core::ThemeColours& th = core::theme();
    // Read once for the bar, title and back picture, which keeps the three on one line.
    const double y = kit().movenavbarfromtop;
    ClassicBar result;
    ButtonOptions bar;
    bar.parent = &group;
    bar.defaultFile = look.bar_image.empty() ? th.listnavbarimg : look.bar_image;
    bar.width = look.bar_width;
    bar.height = look.bar_height;
    bar.onRelease = std::move(on_bar);
    result.bar = newImageButton(bar);
    result.bar->x = 384;
    result.bar->y = y;
    // The 2.5 scale applies just when neither size is given; setting one of them is enough to
    // leave the button unscaled.
    if (look.bar_width <= 0 && look.bar_height <= 0)
        result.bar->xScale = result.bar->yScale = 2.5;
    result.bar->name = "title bar";
    TextOptions o;
    o.text = title;
    o.font = font;
    o.fontSize = look.title_size > 0 ? look.title_size : title_size();
    result.title = Display::newText(&group, o);
    fill_with(*result.title, look.title_colour.value_or(th.listpagetoptxt));
    result.title->x = 384;
    result.title->y = y;
    result.title->name = "title";
    ButtonOptions back;
    back.parent = &group;
    back.defaultFile = look.back_image.empty() ? th.listbackbtn : look.back_image;
    back.onRelease = std::move(on_back);
    result.back = newImageButton(back);
    // Measured from the visible edge rather than from 0, since the visible area may begin
    // elsewhere than the content area.
    result.back->x = min_vis_x() + 60;
    result.back->y = y;
    result.back->name = "back";
    return result;
}

void add_button(Group& group, const std::string& font, const core::Colour& colour,
                std::function<void()> on_add) {
    const double y = kit().movenavbarfromtop;
    // Mirrors the back picture's inset: a visible area from 0 to 768 puts the control at 708.
    const double x = min_vis_x() + visible_width() - 60;
    if (is_theme50()) {
        TextOptions o;
        o.text = "+";
        o.font = font;
        o.fontSize = 80;
        TextPtr plus = Display::newText(&group, o);
        fill_with(*plus, colour);
        plus->x = x;
        plus->y = y;
        plus->name = "add";
        // A text object is no button, so the release phase has to be picked out here.
        plus->addTouchListener([on_add](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                on_add();
            return true;
        });
        return;
    }
    ButtonOptions options;
    options.parent = &group;
    options.defaultFile = core::theme().listaddbtn;
    options.onRelease = [on_add](const TouchEvent&) {
        on_add();
        return true;
    };
    GroupPtr b = newImageButton(options);
    b->x = x;
    b->y = y;
    b->name = "add";
}

} // namespace navbar

namespace backButton {

std::string arrow_image() {
    return theme50_folder() + "cal_arrow.png";
}

// The anchor's bounds are read once, so moving the anchor later moves neither the arrow nor the
// hit area.
void create(Group& group, const DisplayObject& anchor, std::function<void(const TouchEvent&)> on_release) {
    // The anchor's area as it shows on screen, in the group's coordinates.
    Bounds on_screen = anchor.contentBounds();
    // Converting both corners also accounts for the group's scale: 100 on screen is 50 wide inside
    // a group scaled by 2.
    Point top_left = group.contentToLocal(on_screen.xMin, on_screen.yMin);
    Point bottom_right = group.contentToLocal(on_screen.xMax, on_screen.yMax);
    double w = bottom_right.x - top_left.x;
    double h = bottom_right.y - top_left.y;

    auto arrow = Display::newImageRect(&group, arrow_image(), Folder::Resource, 27.9, 31.05);
    // The coordinates name the arrow's centre, so half its size is added: 10 + 13.95 = 23.95 from
    // the anchor's left edge.
    arrow->x = top_left.x + 10 + 27.9 / 2;
    arrow->y = top_left.y + 5 + 31.05 / 2;
    arrow->yScale = unstretch_scale();
    fill_with(*arrow, derir().backButton);
    // Shared state: a later call replaces this, so it names the arrow made last.
    kit().backBtn = arrow;

    auto hit = Display::newRect(&group, top_left.x, top_left.y, w, h);
    hit->isVisible = false;
    // Lets the hidden rectangle still receive touches.
    hit->isHitTestable = true;
    hit->addTouchListener([on_release](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended && on_release)
            on_release(e);
        return true;
    });
}

} // namespace backButton

} // namespace ui
