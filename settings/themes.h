/*
 * The theme list `pelun-themes`: the colour themes the active user can
 * choose, in a main list (the basic themes, the individual theme with its
 * colour parts and the upload, the doors to the two sub-lists) and the
 * sub-lists of the transparent and the plain themes (`themespart` "1" and
 * "2"). A chosen theme is stored at once and the calendar shows it.
 *
 * It is also the last step of a theme upload: entered while
 * `dothemescreenshot` is "2" (the calendar has taken its capture in the
 * individual theme), it puts the theme of before back and sends the upload.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "core/theme.h"
#include "ui/tableview.h"

#include <optional>
#include <string>
#include <vector>

namespace settings {

class ThemesScene : public app::Scene {
  public:
    enum class RowKind { theme, transparent, plain, upload };

    struct Row {
        std::string title;
        std::string category;
        RowKind kind = RowKind::theme;
        int theme = 0; // the theme a theme row chooses
        bool active = false;
        bool editable = false; // the individual theme's row, with its edit icon
        int id = 0;            // position in the list, from 1
    };

    const std::vector<Row>& myData() const { return m_data; }
    const ui::tableView::ListPtr& list() const { return m_list; }
    const Row* row_of_theme(int theme) const;
    const Row* row_of_kind(RowKind kind) const;

    bool listButtonRelease(const platform::TouchEvent& event);
    // What a tap on the row of that position does; on_edit for a tap on the
    // individual theme's edit icon.
    void choose_row(int id, bool on_edit = false);

    void backBtnRelease() override;

    // The swatch that tints the icon of themes 1 to 12.
    static std::optional<core::Colour> swatch(int theme);
    // Whether the row of that kind and theme is marked for the active theme.
    static bool marks(RowKind kind, int theme, double acttheme);

  protected:
    void prepare(const platform::Json& params) override;
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    void title_tapped() override;
    void on_remove(app::RemoveReason reason) override;

  private:
    void read_rows();
    platform::ObjectPtr build_row(const platform::Json& row);
    void leave(const std::string& scene);

    std::vector<Row> m_data;
    std::vector<platform::Json> m_order;
    ui::tableView::ListPtr m_list;
};

} // namespace settings
