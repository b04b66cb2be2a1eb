/*
 * The colour parts of the individual theme `pelun-colorparts`: the
 * wallpaper photo (part 0) and the ten colours (parts 1 to 10) that the
 * calendar draws theme 18 with, each with a small preview over the
 * calendar's background. A colour row opens the colour picker for its part;
 * the wallpaper row opens the photo library, and its delete button removes
 * the wallpaper. The eye in the title bar shows the calendar in the
 * individual theme until the next touch.
 */
#pragma once

#include "core/scenes.h"
#include "settings/themestate.h"
#include "ui/tableview.h"

#include <string>
#include <vector>

namespace settings {

class ColorPartsScene : public ColourScreen {
  public:
    ColorPartsScene() : ColourScreen(core::scenes::colorparts) {}

    struct Row {
        int part = 0; // 0 the wallpaper, 1 to 10 the colours
        std::string title;
        int id = 0; // position in the list, from 1
    };

    const std::vector<Row>& myData() const { return m_data; }
    const ui::tableView::ListPtr& list() const { return m_list; }

    bool listButtonRelease(const platform::TouchEvent& event);
    // What a tap on the row of that position does; on_delete for a tap on
    // the wallpaper's delete button.
    void choose_row(int id, bool on_delete = false);
    // The eye: the calendar in the individual theme.
    void preview();

    // Stores a picked photo as the wallpaper: stretched to the design
    // canvas (its shape is not kept) and saved at the screen's full
    // resolution as a JPEG of quality 0.8. False when the photo could not be
    // read or the file not written; the old wallpaper then stays.
    bool save_wallpaper(const std::string& picked_path);

    void backBtnRelease() override;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::themes; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    void title_tapped() override;
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::ObjectPtr build_row(const platform::Json& row);
    void choose_wallpaper();
    void photo_arrived(const platform::Event& event);
    // Removes the screen and opens the named one 50 ms later.
    void leave(const std::string& scene);

    std::vector<Row> m_data;
    std::vector<platform::Json> m_order;
    ui::tableView::ListPtr m_list;
};

} // namespace settings
