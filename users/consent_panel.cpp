/*
 * The panel of the consent pop-ups.
 */
#include "users/consent_panel.h"

#include "app/state.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "ui/justify.h"
#include "ui/kit.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace users {

using namespace platform;

namespace {

constexpr const char* k_ticked = "graphics/theme50/selectb_on_pink.png";
constexpr const char* k_unticked = "graphics/theme50/selectb_off.png";
constexpr const char* k_mask = "graphics/listmask.png";
// Both the drawn size of a checkbox and the basis of the text column: build_list keeps the text 20
// units clear of the box's edge.
constexpr double k_box = 56;
// The least height of a row, so that a one-line statement still gives a comfortable touch target.
constexpr double k_min_row = 100;
// A touch that moves less than this is a tap.
constexpr double k_tap_slop = 10;
const Rgba k_link_colour{30, 110, 220, 255};

bool modern() {
    return ui::is_theme50();
}

// The bottom 100 units stay free, so the centre lies 50 above that of the visible area. With 1136
// visible units from 0 it is 518; the default height of 986 then reaches from 25 to 1011, leaving
// 25 units above the panel and 25 between it and the band.
double panel_centre_y() {
    return ui::min_vis_y() + (ui::visible_height() - 100) / 2;
}

} // namespace

// Whether a text reads from right to left: its first letter is of a
// right-to-left script. The server's texts need not be in the app's
// language, so the text decides, not the layout.
bool reads_right_to_left(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        // The cast matters: char may be signed, and std::isalpha on a negative value is undefined.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (std::isalpha(c))
                return false;
            ++i;
            continue;
        }
        // One code point of UTF-8; a broken sequence counts as no letter.
        int len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // The lead byte's payload bits; each following byte adds six more. The bytes D7 A9 give
        // 0x17, then 0x17 << 6 | 0x29 = 0x5E9, a Hebrew letter, so the answer is true. A stray
        // byte gives 0 and is passed over below as a non-letter.
        unsigned cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : len == 4 ? (c & 0x07) : 0;
        // The bound on the text's size keeps a sequence cut off at the end from being read past
        // it.
        for (int k = 1; k < len && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += len;
        // The blocks of the right-to-left scripts, Hebrew and Arabic among them, and then their
        // presentation forms.
        if ((cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) ||
            (cp >= 0xFE70 && cp <= 0xFEFF))
            return true;
        // Punctuation, spaces and symbols say nothing of the direction.
        if (cp < 0x00C0 || (cp >= 0x2000 && cp <= 0x2BFF) || (cp >= 0x3000 && cp <= 0x303F))
            continue;
        return false;
    }
    // Reached only when no letter settled the matter, as with an empty text or one of ASCII digits
    // and punctuation.
    return l10n::mirrored_layout();
}

Rgba consent_page_colour() {
    return ui::rgba(core::theme().listpageback);
}

Rgba consent_text_colour() {
    const core::ThemeColours& th = core::theme();
    return ui::rgba(modern() ? th.listcattext : th.listtextcolor);
}

// Must be drawn before the panel's other parts, since later children of a group lie over earlier
// ones.
ShapePtr consent_plate(Group& parent, double left, double top, double width, double height) {
    auto plate = Display::newRect(&parent, left, top, width, height);
    plate->fill = Paint::solid(consent_page_colour());
    if (!modern()) {
        const std::string th = core::prefs().acttheme;
        plate->stroke = (th == "16" || th == "18" || th == "19") ? Rgba{128, 128, 128, 255}
                                                                 : ui::rgba(core::theme().listtextcolor);
        plate->strokeWidth = 4;
    }
    plate->name = "consent panel";
    // The panel itself answers no touch and no tap.
    plate->addTouchListener([](const TouchEvent&) { return true; });
    // Taps are reported apart from touches, so each kind needs its own listener to stop it here.
    plate->addTapListener([](const TapEvent&) { return true; });
    return plate;
}

GroupPtr consent_button(Group& parent, const std::string& text, double cx, double cy, double width,
                        double height, std::function<void()> on_release, const std::string& name) {
    GroupPtr button = Display::newGroup(&parent);
    button->name = name;
    ObjectPtr face;
    Rgba label_colour;
    if (modern()) {
        // newRect takes the left and top edge, while the picture in the other branch is placed by
        // its centre; both end up centred on cx, cy.
        auto rect = Display::newRect(button.get(), cx - width / 2, cy - height / 2, width, height);
        ui::fill_with(*rect, ui::derir().confirmButton);
        face = rect;
        // The flat look's white label can hardly be read on the confirm
        // button's light cyan; the answers take the look's dark brown text.
        label_colour = ui::rgba(core::palette::colourDarkBrown);
    } else {
        face = Display::newImageRect(button.get(), core::theme().listbtn, Folder::Resource, width, height);
        face->x = cx;
        face->y = cy;
        label_colour = ui::rgba(core::theme().listtextcolor);
    }
    face->name = name;
    TextOptions o;
    o.text = text;
    o.font = app::state().systemFontBold;
    o.fontSize = 28;
    TextPtr label = Display::newText(button.get(), o);
    label->setTextColor(label_colour.r, label_colour.g, label_colour.b, label_colour.a);
    // Shrinks a long label evenly to nine tenths of the button: on a button 400 wide, a label of
    // 450 is scaled by 360 / 450 = 0.8. Shorter labels keep their size, and the second test rules
    // out a division by zero.
    if (label->width() > width * 0.9 && label->width() > 0)
        label->xScale = label->yScale = width * 0.9 / label->width();
    label->x = cx;
    label->y = cy;
    face->addTouchListener([on_release = std::move(on_release)](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended && on_release)
            on_release();
        return true;
    });
    return button;
}

ConsentPanelLayout default_consent_layout() {
    ConsentPanelLayout layout;
    layout.cx = Display::metrics().contentWidth / 2;
    layout.width = ui::visible_width() - 50;
    layout.height = ui::visible_height() - 150;
    return layout;
}

// Works from the outside in: plate, title and introduction from the top, buttons from the bottom,
// and the list gets what remains between them. The group is created without a parent, and the
// callbacks are moved into the buttons.
ConsentPanel::ConsentPanel(const ConsentPanelLayout& layout, const std::string& title,
                           const std::optional<std::string>& intro,
                           const std::vector<app::ConsentItem>& items, std::function<void()> on_agree,
                           std::function<void()> on_refuse)
    : m_layout(layout) {
    m_group = Display::newGroup();
    m_group->name = "consent pop-up";
    const double w = layout.width, h = layout.height;
    m_left = layout.cx - w / 2;
    m_top = panel_centre_y() - h / 2;
    consent_plate(*m_group, m_left, m_top, w, h);
    const Rgba text = consent_text_colour();

    TextOptions t;
    t.text = title;
    t.font = app::state().systemFontBold;
    t.fontSize = 34;
    TextPtr heading = Display::newText(m_group.get(), t);
    heading->setTextColor(text.r, text.g, text.b, text.a);
    if (heading->width() > w * 0.9 && heading->width() > 0)
        heading->xScale = heading->yScale = w * 0.9 / heading->width();
    heading->x = layout.cx;
    heading->y = m_top + 45;
    heading->name = "consent title";
    double below = m_top + 45 + heading->height() / 2;

    if (intro) {
        ui::justify::JustifyOptions o;
        o.text = *intro;
        o.maxWidth = w * 0.88;
        o.font = app::state().systemFont;
        o.fontSize = 21;
        o.fillColor = text;
        o.rtl = reads_right_to_left(*intro);
        ui::justify::Justified j = ui::justify::justifyFull(o, m_group.get());
        // The text block is 0.88 of the panel wide and placed by its left edge, so stepping back
        // half of that, 0.44, centres it.
        j.group->x = layout.cx - w * 0.44;
        j.group->y = below + 15;
        j.group->name = "consent introduction";
        below += 15 + j.height;
    }

    const double button_h = 80, button_w = w * 0.4;
    // The buttons' centre line, leaving 20 units under them. Across, the centres lie 0.23 of the
    // width from the middle and each button is 0.4 wide: in a panel of 1000 they cover -430 to -30
    // and 30 to 430 around the centre.
    const double button_y = m_top + h - 20 - button_h / 2;
    m_refuse = consent_button(*m_group, l10n::lg("lg_do_not_agree"), layout.cx - w * 0.23, button_y, button_w,
                              button_h, std::move(on_refuse), "refuse");
    m_agree = consent_button(*m_group, l10n::lg("lg_agree"), layout.cx + w * 0.23, button_y, button_w,
                             button_h, std::move(on_agree), "agree");

    m_list_top = below + layout.spacing;
    // Clamped at zero, because a long introduction can push the list's top below the buttons'
    // upper edge.
    m_list_height = std::max(0.0, button_y - button_h / 2 - layout.spacing - m_list_top);
    build_list(items, m_list_top, m_list_height);
    // Agree starts dimmed, also over an empty list, and follows the boxes
    // from the first tick on.
    m_agree->alpha = 0.3;
}

// The list's touch listener holds a bare pointer to this panel, so the display objects must leave
// the screen together with it.
ConsentPanel::~ConsentPanel() {
    if (m_group)
        m_group->removeSelf();
}

// Lays the rows out from y = 0 in the list's own coordinates, so that scrolling only has to move
// m_list and the stored row and link bounds stay valid. Runs once, from the constructor, with
// m_rows still empty; the index i therefore matches in both lists.
void ConsentPanel::build_list(const std::vector<app::ConsentItem>& items, double list_top,
                              double list_height) {
    const double w = m_layout.width;
    m_clip = Display::newGroup(m_group.get());
    m_clip->y = list_top;
    m_clip->name = "consent list";
    m_list = Display::newGroup(m_clip.get());
    const Rgba text = consent_text_colour();
    const bool rtl = l10n::mirrored_layout();
    const double text_w = w * 0.75;
    // Box and text, mirrored in right-to-left languages.
    const double box_x = rtl ? m_left + w - 50 : m_left + 50;
    // In a panel 600 wide with its left edge at 20, the box is centred at 70 and the text runs
    // from 118 to 568. Mirrored, the box is at 570 and the text runs from 522 back to 72, which is
    // why the anchor changes sides too.
    const double text_x = rtl ? box_x - k_box / 2 - 20 : box_x + k_box / 2 + 20;

    double y = 0, needed = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const app::ConsentItem& item = items[i];
        Row row;
        row.top = y;
        TextOptions o;
        o.text = item.text;
        o.font = app::state().systemFont;
        o.fontSize = 23;
        o.width = text_w;
        o.align = rtl ? TextAlign::right : TextAlign::left;
        TextPtr statement = Display::newText(m_list.get(), o);
        statement->setTextColor(text.r, text.g, text.b, text.a);
        statement->anchorX = rtl ? 1 : 0;
        statement->anchorY = 0;
        statement->x = text_x;
        statement->y = y + m_layout.spacing / 2;
        statement->name = "consent statement";
        const double text_h = statement->height();
        // This sum only decides whether the list scrolls; how far it scrolls comes from
        // m_content_height. Every statement counts for at least 150 here, although a row may be
        // only 100 high.
        needed += std::max(text_h, 150.0);

        // A link shows only where both lists have an entry.
        std::vector<std::pair<std::string, std::string>> links;
        for (std::size_t k = 0; k < std::min(item.urls.size(), item.urlTexts.size()); ++k)
            links.emplace_back(item.urls[k], item.urlTexts[k]);
        double row_h = text_h;
        if (!links.empty()) {
            const double link_y = statement->y + text_h + 10;
            std::vector<TextPtr> labels;
            double line_w = 0, link_h = 0;
            TextOptions l;
            l.font = app::state().systemFont;
            l.fontSize = 23;
            for (std::size_t k = 0; k < links.size(); ++k) {
                if (k > 0) {
                    l.text = "-";
                    TextPtr dash = Display::newText(m_list.get(), l);
                    dash->setTextColor(text.r, text.g, text.b, text.a);
                    labels.push_back(dash);
                    // The 30 stands for the gaps of 15 on either side of the dash, which the
                    // placing loop below adds one by one. The two must agree or the line is no
                    // longer centred.
                    line_w += dash->width() + 30;
                }
                l.text = links[k].second;
                TextPtr label = Display::newText(m_list.get(), l);
                label->setTextColor(k_link_colour.r, k_link_colour.g, k_link_colour.b, k_link_colour.a);
                label->name = "consent link";
                labels.push_back(label);
                line_w += label->width();
                link_h = std::max(link_h, label->height());
            }
            // One link centred under the text; two left and right of a
            // centred "-"; more in one line, centred.
            const double column_centre = rtl ? text_x - text_w / 2 : text_x + text_w / 2;
            double x = column_centre - line_w / 2;
            std::size_t link_index = 0;
            for (std::size_t k = 0; k < labels.size(); ++k) {
                TextPtr& label = labels[k];
                label->anchorX = 0;
                label->anchorY = 0;
                label->x = x;
                label->y = link_y;
                // The name tells links from dashes here, so it must stay the same as the one set
                // above. The labels of two links are link, dash, link, hence the separate
                // link_index for the addresses.
                const bool is_link = label->name == "consent link";
                if (is_link) {
                    Link link;
                    link.url = links[link_index++].first;
                    // The touch box is 10 units larger than the label on each side. It still ends
                    // within the row, which reserves link_h + 20 plus the spacing.
                    link.box = {x - 10, link_y - 10, x + label->width() + 10, link_y + label->height() + 10};
                    row.links.push_back(link);
                }
                x += label->width() + (k + 1 < labels.size() ? 15 : 0);
            }
            row_h += link_h + 20;
        }
        row_h = std::max(row_h + m_layout.spacing, k_min_row);
        row.bottom = y + row_h;
        // The row has to be stored first, as paint_box works on m_rows by index. It puts a new box
        // at 0, 0, so the position is set afterwards.
        m_rows.push_back(row);
        paint_box(i);
        // Level with the middle of the statement, not of the row: a text 40 high with a spacing of
        // 10 puts the box 25 below the row's top, even if the row is 100 high.
        m_rows[i].box->y = y + std::min(row_h, text_h + m_layout.spacing) / 2;
        m_rows[i].box->x = box_x;
        y += row_h;
    }
    m_content_height = y;
    m_scrolls = m_layout.may_scroll && needed > list_height;
    if (m_scrolls) {
        m_clip->setMask(k_mask);
        // Without a loaded mask there is no size to divide by, and the list stays unmasked.
        if (const auto& mask = m_clip->mask()) {
            // m_clip is shifted only vertically, so the mask's x is counted in the panel's
            // coordinates and its y from the list's top. The scales stretch the picture to exactly
            // the list's window.
            m_clip->maskX = m_left + w / 2;
            m_clip->maskY = list_height / 2;
            m_clip->maskScaleX = w / mask->width;
            m_clip->maskScaleY = list_height / mask->height;
        }
    }

    // One touch area over the list decides between a tap on a row, a tap
    // on a link and a drag that scrolls.
    auto area = Display::newRect(m_group.get(), m_left, list_top, w, std::max(1.0, list_height));
    // Invisible yet still touchable. It belongs to m_group and not to m_list, so it stays over the
    // window while the rows move beneath it.
    area->isVisible = false;
    area->isHitTestable = true;
    area->name = "consent list area";
    area->addTouchListener([this](const TouchEvent& e) { return list_touch(e); });
    area->addTapListener([](const TapEvent&) { return true; });
}

// Swaps the picture for the one that fits the row's state, keeping the old position. Call it after
// changing ticked; a row out of range throws.
void ConsentPanel::paint_box(std::size_t row) {
    Row& r = m_rows.at(row);
    double x = 0, y = 0;
    if (r.box) {
        x = r.box->x;
        y = r.box->y;
        r.box->removeSelf();
    }
    r.box =
        Display::newImageRect(m_list.get(), r.ticked ? k_ticked : k_unticked, Folder::Resource, k_box, k_box);
    r.box->x = x;
    r.box->y = y;
    r.box->name = r.ticked ? "consent box ticked" : "consent box";
}

bool ConsentPanel::all_ticked() const {
    return std::all_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.ticked; });
}

void ConsentPanel::update_agree() {
    // Only the look changes: the button's listener still calls on_agree while dimmed, so the owner
    // has to ask all_ticked() itself.
    const double alpha = all_ticked() ? 1 : 0.3;
    if (m_agree)
        m_agree->alpha = alpha;
}

void ConsentPanel::toggle(std::size_t row) {
    if (row >= m_rows.size())
        return;
    core::audiotap();
    // Turned over before the repaint, because paint_box and update_agree both read it.
    m_rows[row].ticked = !m_rows[row].ticked;
    paint_box(row);
    update_agree();
}

double ConsentPanel::scroll_offset() const {
    return m_list ? m_list->y : 0;
}

bool ConsentPanel::list_touch(const TouchEvent& e) {
    // The touch in the list window's own units (the stage may be scaled on
    // phones with a notch).
    const double y = m_clip->contentToLocal(e.x, e.y).y;
    switch (e.phase) {
    case TouchPhase::began:
        m_touch_start_y = y;
        // A drag is applied to the offset at its start, so rounding or clamping in one step does
        // not add up over the next ones.
        m_list_start_y = m_list->y;
        m_touch_moved = false;
        // With the focus set, the rest of this touch comes here even when the finger leaves the
        // list; the end and the cancel both give it back.
        if (e.target)
            Display::setFocus(e.target, e.id);
        break;
    case TouchPhase::moved:
        if (std::abs(y - m_touch_start_y) >= k_tap_slop)
            m_touch_moved = true;
        if (m_scrolls && m_touch_moved) {
            // The lowest offset shows the last row at the window's bottom: 400 of window and 700
            // of rows give -300. Three short rows can count as 450 and turn scrolling on while
            // filling only 300; the minimum then gives 0, and clamp never gets a lower bound above
            // its upper one.
            const double lowest = std::min(0.0, m_list_height - m_content_height);
            m_list->y = std::clamp(m_list_start_y + y - m_touch_start_y, lowest, 0.0);
        }
        break;
    case TouchPhase::ended: {
        Display::setFocus(nullptr, e.id);
        // Once a touch has passed the slop it remains a drag, even if the finger returns to its
        // start. The distance is tested again for an end that arrives without a move before it.
        if (!m_touch_moved && std::abs(y - m_touch_start_y) < k_tap_slop) {
            // Converted through m_list this time, so the scroll offset is included: with the list
            // at -120, a touch 30 below the window's top falls on 150 in the rows.
            const Point in_list = m_list->contentToLocal(e.x, e.y);
            tap_at(in_list.y, in_list.x);
        }
        break;
    }
    case TouchPhase::cancelled:
        Display::setFocus(nullptr, e.id);
        break;
    }
    return true;
}

void ConsentPanel::tap_at(double list_y, double x) {
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        // Links come before the row that contains them, and the return keeps a touch on a link
        // from also ticking the box.
        for (const Link& link : row.links) {
            if (link.box.contains(x, list_y)) {
                core::audiotap();
                native::openURL(link.url);
                return;
            }
        }
        // Half open, so a touch exactly on the border of two rows belongs to the lower one. x is
        // not tested: the whole width of the row ticks.
        if (list_y >= row.top && list_y < row.bottom) {
            toggle(i);
            return;
        }
    }
}

} // namespace users
