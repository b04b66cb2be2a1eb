/*
 * The entry editors' shared frame. EditorScene adds to the app shell's
 * screen what every entry editor has: the day key taken from the shown-day
 * globals when the screen is built, the trash control at the right end of
 * the title bar and the way back to the day screen. Each editor fills in
 * its entry and its controls; the small drawing helpers below are shared by
 * the editors that take swipes and show one value.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "platform/display/display.h"
#include "ui/tableview.h"

#include <functional>
#include <string>
#include <vector>

namespace day {

class EditorScene : public app::Scene {
  public:
    // The day key of the edited day.
    const std::string& fordate() const { return m_day; }
    void backBtnRelease() override;
    virtual void trashBtnRelease() {}

  protected:
    // The editors without a trash control say so.
    virtual bool has_trash() const { return true; }
    void build(platform::Group& view, const platform::Json& params) final;
    // The editor's own content.
    virtual void build_editor(platform::Group& view) = 0;
    std::string parent_scene() const override { return core::scenes::chday; }
    // Removes the editor and changes to the back target after 1 ms.
    void leave();
    // Removes the editor and changes to the named scene after 1 ms.
    void leave_to(const std::string& scene);
    // The same with a change that hands the next screen its values.
    void leave_to(app::SceneChange change);
    // The trash control: deletes this day's entry of that kind and goes back.
    void delete_entry(const std::string& kind);
    // For the editors that store every change at once: tells the user when
    // the database refused such a write, once while the editor is open.
    void tell_if_not_stored(bool stored);

  private:
    void add_trash(platform::Group& view);
    std::string m_day;
    bool m_told_not_stored = false;
};

// The part of the page below the title band, where the editors take touches.
platform::ShapePtr touch_area(platform::Group& view, std::function<bool(const platform::TouchEvent&)> fn);
// The text object of an editor's value, bold, at a place and size.
platform::TextPtr value_label(platform::Group& view, double x, double y, double size, platform::Rgba colour);
// The list of the editors that offer their entries as rows (mucus, symptoms,
// intercourse): the theme's row pictures, 100 clear of the title bar and of
// the bottom, no category headers, the list colour behind the rows, each row
// drawn by `build_row`. It lies just above the background and the title bar.
ui::tableView::ListPtr editor_list(platform::Group& view, std::vector<platform::Json> data,
                                   ui::tableView::RowHandler on_release,
                                   ui::tableView::RowCallback build_row);
// The language text of a key, or the fallback while the key has no text.
std::string label_or(const char* key, const char* fallback);

} // namespace day
