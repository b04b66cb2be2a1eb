/*
 * The two screens of on/off switches that the settings hub opens, and the
 * list they share. Each row is one per-user preference of "1" or "0" with a
 * mirror that other screens read; a tap flips the switch, stores the key at
 * once, sets the mirror in the form loadbasicprefs gives it and plays the
 * tap sound. Both screens return to the settings hub.
 *
 *   `pelun-audio-predictions`  display and sound switches (predictions on
 *                              past days, cycle days, moon, predicted periods
 *                              and ovulation, sounds, calendar behaviour)
 *   `pelun-hidefeatures`       the kinds of day entries that the day screen
 *                              leaves out
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "l10n/optionlists.h"
#include "ui/tableview.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace settings {

// One switch of a list.
struct SwitchSpec {
    const char* header = ""; // language key of the header it stands under
    int title = 0;           // entry of the screen's option list
    const char* key = "";
    const char* read_default = "0"; // used while the user has no row
    // The prediction switches show "on" while their key holds "0" and store
    // the opposite of what they show.
    bool inverted = false;
    // Sets the mirror from the stored text.
    std::function<void(const std::string& stored)> set_mirror;
};

class SwitchListScene : public app::Scene {
  public:
    struct Row {
        int number = 0; // entry of the option list
        std::string title;
        std::string header;
        std::string key;
        int state = 0; // 1 on, 0 off, as the switch shows it
        int id = 0;    // position in the list, from 1
    };

    const std::vector<Row>& myData() const { return m_data; }
    const Row* row_of_key(const std::string& key) const;
    const ui::tableView::ListPtr& list() const { return m_list; }
    bool listButtonRelease(const platform::TouchEvent& event);
    // What a tap on the row of that position does.
    void choose_row(int id);

  protected:
    // The switches in display order, and the order of their headers.
    virtual std::vector<SwitchSpec> switches() const = 0;
    virtual std::vector<const char*> header_order() const = 0;
    // The option list that holds the titles.
    virtual const l10n::OptionList& titles() const = 0;
    // Whether opening sets every mirror from the store.
    virtual bool sets_mirrors_on_open() const { return false; }

    void build(platform::Group& view, const platform::Json& params) override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    void title_tapped() override;
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::ObjectPtr build_row(const platform::Json& row);
    platform::ImagePtr add_switch_image(platform::Group& group, int state, int index = 0);
    double switch_x() const;

    std::vector<SwitchSpec> m_specs;
    std::vector<Row> m_data;
    std::vector<platform::Json> m_order;
    ui::tableView::ListPtr m_list;
    // The switch picture of each built row, by row id.
    std::map<int, std::weak_ptr<platform::ImageObject>> m_images;
};

class AudioPredictionsScene : public SwitchListScene {
  protected:
    std::vector<SwitchSpec> switches() const override;
    std::vector<const char*> header_order() const override;
    const l10n::OptionList& titles() const override;
    std::string title() const override;
};

class HideFeaturesScene : public SwitchListScene {
  protected:
    std::vector<SwitchSpec> switches() const override;
    std::vector<const char*> header_order() const override;
    const l10n::OptionList& titles() const override;
    bool sets_mirrors_on_open() const override { return true; }
    std::string title() const override;
    void build(platform::Group& view, const platform::Json& params) override;
};

} // namespace settings
