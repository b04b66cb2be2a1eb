/*
 * What the screens of the statistics share: the title bar with its back
 * control in both looks (the flat look's title block and back arrow, or the
 * classic bar with a back picture of the screen's choosing), the mail
 * control at the bar's right end, the link buttons under a list or chart
 * (flat rectangles or the classic link picture), a band that swallows
 * touches, the lists under the title bar and the band of link buttons at
 * their foot, and the way every control leaves: tap sound, removal, then
 * the next scene after 1 ms.
 */
#pragma once

#include "app/scene.h"
#include "platform/display/display.h"
#include "ui/tableview.h"

#include <functional>
#include <string>
#include <vector>

namespace stats {

// The top of the lists, under the title bar, and the height of the band of
// link buttons at the foot of a list, over the banner's box.
inline constexpr double k_list_top = 101;
inline constexpr double k_button_band_height = 120;

// The classic link picture is drawn as it is, or turned by 180 degrees.
enum class LinkTurn { upright, turned };

class StatScene : public app::Scene {
  public:
    ~StatScene() override;

  protected:
    // The title bar of the statistics screens, drawn over their content: the
    // scene's bar, with the flat look's icon (a file of the theme-50 folder)
    // centred one icon size right of the title block.
    static TitleBar stat_title_bar(std::string text, const std::string& icon, double icon_width,
                                   std::string classic_back);
    // The bar of a list screen: the flat look's list icon beside the title,
    // and a tap on the bar scrolls `list` (the screen's own member) back to
    // its top.
    static TitleBar list_title_bar(std::string text, std::string classic_back,
                                   const ui::tableView::ListPtr& list);

    // The mail control at the right end of the title bar.
    platform::ObjectPtr add_mail_button(platform::Group& view, std::function<void()> on_release);

    struct LinkButton {
        std::string label;
        std::function<void()> on_release;
        std::string name;
    };
    // Buttons side by side, centred on y, sharing the visible width; each
    // acts when a touch that began on it ends on it.
    void add_link_buttons(platform::Group& view, double y, const std::vector<LinkButton>& buttons,
                          LinkTurn turn);

    // A rectangle in the page colour that takes every touch and tap that
    // reaches it, so that nothing behind it can be hit.
    platform::ShapePtr add_touch_band(platform::Group& view, double top, double height);

    // The box at the bottom of the screen that the ad banner covers, as the
    // day screen keeps it; returns its top.
    double add_banner_box(platform::Group& view);

    // The band at the foot of a list: the banner's box, above it a touch
    // band of k_button_band_height and on that the buttons, side by side.
    // Returns the band's top.
    double add_button_band(platform::Group& view, const std::vector<LinkButton>& buttons, LinkTurn turn);

    // A list from k_list_top down to `bottom` above the screen's foot, put
    // into view above the page background: the look's row pictures, no
    // category headers, rows drawn by build_row. A released row whose tag
    // holds a numeric "id" goes to on_row; without on_row a tap does nothing.
    ui::tableView::ListPtr add_list(platform::Group& view, std::vector<platform::Json> data, double bottom,
                                    ui::tableView::RowCallback build_row, std::function<void(int)> on_row);

    // Plays the tap sound, removes the screen and opens the scene after 1 ms.
    void leave_to(const std::string& scene);
    // The back control: tap sound, then the parent screen.
    void backBtnRelease() override;
};

// A touch handler that runs fn when a touch that began on the object ends
// on it, and swallows every touch it gets.
void on_release(platform::DisplayObject& object, std::function<void()> fn);

// The folder of the pictures in the current look: "graphics/theme0/", or
// the theme-50 folder under the flat look.
std::string image_folder();

// The text colour of list rows in the current look.
platform::Rgba row_text_colour();

} // namespace stats
