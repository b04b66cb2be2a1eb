/*
 * The entry editors' shared frame and the single-value editors built on it.
 *
 * EditorScene adds to the app shell's screen what every entry editor has:
 * the day key taken from the shown-day globals when the screen is built,
 * the trash control at the right end of the title bar and the way back to
 * the day screen. Each editor fills in its entry and its controls.
 *
 * The bleeding-strength editor `pelun-bflow` and the mood editor
 * `pelun-mood` hold one number each; they store the shown value as soon as
 * they open, after every finished change and whenever they are left. The
 * note editor `pelun-note` and the mucus editor `pelun-mucus` store nothing
 * on opening.
 */
#pragma once

#include "app/scene.h"
#include "platform/native/textfield.h"
#include "ui/joystick.h"
#include "ui/slider.h"
#include "ui/tableview.h"

#include <memory>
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
    std::string parent_scene() const override { return "pelun-chday"; }
    // Removes the editor and changes to the back target after 1 ms.
    void leave();
    // Removes the editor and changes to the named scene after 1 ms.
    void leave_to(const std::string& scene);
    // The trash control: deletes this day's entry of that kind and goes back.
    void delete_entry(const std::string& kind);

  private:
    void add_trash(platform::Group& view);
    std::string m_day;
};

// The bleeding strength in percent: a swipe area in the classic look, a
// slider under theme 50.
class BflowScene : public EditorScene {
  public:
    double value() const { return m_value; }
    // Stores a value as the day's `!bf!`, or deletes the entry for "".
    void updatewert(const std::string& value);
    void trashBtnRelease() override;
    // The touches of the classic swipe area, in content coordinates.
    bool touch(const platform::TouchEvent& event);
    // What the theme-50 slider reports, as a fraction of its travel.
    void slider_moved(double position);
    void slider_released(double position);
    std::string value_text() const;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.938; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void show();
    static std::string stored_text(double value);

    double m_value = 50;
    double m_start_y = 0, m_start_value = 50;
    bool m_moved = false;
    platform::TextPtr m_text;
    std::shared_ptr<ui::Slider> m_slider;
};

// The mood from 0 (best) to 100 (worst), shown as 100 minus the value in
// percent.
class MoodScene : public EditorScene {
  public:
    double value() const { return m_value; }
    void updatewert(const std::string& value);
    void trashBtnRelease() override;
    bool touch(const platform::TouchEvent& event);
    void slider_moved(double position);
    void slider_released(double position);
    std::string value_text() const;
    // The lit face of the classic look: 1 top (bad), 2 middle, 3 bottom (good).
    int lit_face() const { return m_lit; }
    double bar_y() const;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 1; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void show();
    void paintline(double value);
    void paintcircle(double value);
    static std::string stored_text(double value);

    double m_value = 50;
    double m_start_y = 0, m_start_value = 50;
    int m_lit = 0;
    platform::TextPtr m_text;
    platform::ShapePtr m_bar;
    platform::ShapePtr m_circles[3];
    platform::ImagePtr m_faces[3];
    std::shared_ptr<ui::Slider> m_slider;
};

} // namespace day

namespace day {

// The free-text note of the day in a multi-line text box; stored whenever
// the editor is left, deleted when it is left empty.
class NoteScene : public EditorScene {
  public:
    void updatewert(const std::string& text);
    void trashBtnRelease() override;
    void backBtnRelease() override;
    void onSystemEvent(const platform::Event& event) override;
    const platform::native::TextFieldPtr& box() const { return m_box; }

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.78; }
    void on_remove(app::RemoveReason reason) override;
    bool rebuilds_on_resize() const override { return false; }

  private:
    void onComplete(const platform::Event& event);
    void close_box();
    platform::native::TextFieldPtr m_box;
};

// The five kinds of cervical mucus as a list; a tap stores the kind and
// returns to the day screen.
class MucusScene : public EditorScene {
  public:
    struct Row {
        std::string title;
        int id = 0; // the stored value
    };
    const std::vector<Row>& myData() const { return m_data; }
    int marked() const { return m_marked; }
    bool listButtonRelease(const platform::TouchEvent& event);
    void choose_row(int id);
    void trashBtnRelease() override;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.85; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::ObjectPtr build_row(const platform::Json& row);
    std::vector<Row> m_data;
    int m_marked = 0;
    ui::tableView::ListPtr m_list;
};

} // namespace day

namespace day {

// The four rows of segmented choices of the cervix (position, opening,
// firmness, feeling), stored together as one text when the editor is left.
class CervixScene : public EditorScene {
  public:
    // The selected choice of a row (0 to 3), counted from 1; 0 for none.
    int selected(int row) const { return m_sel[row]; }
    // A tap on the cell of a row, both counted from 1.
    void tap_cell(int row, int cell);
    // Builds the stored text from the four rows and writes or deletes the entry.
    void segiall();
    void backBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 1.2; }
    bool has_trash() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void paint_row(int row);
    int m_sel[4] = {0, 0, 0, 0};
    std::vector<platform::ShapePtr> m_cells[4];
    std::vector<platform::TextPtr> m_texts[4];
};

} // namespace day

namespace day {

// The stored text of the symptom levels: "id-level*" for every level above
// 0, in ascending order of id.
std::string symptoms_text(const std::vector<int>& levels);
// The level of each symptom id from 1 to count (index 0 is id 1) read from
// a stored text; the first piece of an id counts, a level outside 1 to 3 is 0.
std::vector<int> symptoms_levels(const std::string& stored, int count);

// The list of the symptoms with a level each; every tap stores the levels.
// The rename icon of a row leads to the symptom's rename screen.
class SymptomsScene : public EditorScene {
  public:
    enum class Mode { choose, rename };
    const std::vector<int>& levels() const { return m_levels; }
    Mode mode() const { return m_mode; }
    void set_mode(Mode mode) { m_mode = mode; }
    bool listButtonRelease(const platform::TouchEvent& event);
    // A tap on the row of a symptom id.
    void choose_row(int id);
    void trashBtnRelease() override;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.45; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::ObjectPtr build_row(const platform::Json& row);
    void changeimg(int id, int level);
    std::vector<int> m_levels;
    Mode m_mode = Mode::choose;
    ui::tableView::ListPtr m_list;
};

// The rename screen of one symptom: the user's own name, or the empty text
// to get the translated name back.
class ChangeSymptomNameScene : public EditorScene {
  public:
    const platform::native::TextFieldPtr& field() const { return m_field; }
    void confirm();
    void backBtnRelease() override;
    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override { return "Change Symptom"; }
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.45; }
    std::string parent_scene() const override { return "pelun-symptoms"; }
    bool has_trash() const override { return false; }
    bool rebuilds_on_resize() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void store_name(const std::string& name);
    void close_field();
    platform::native::TextFieldPtr m_field;
};

} // namespace day

namespace day {

// The basal temperature, always stored in degrees Fahrenheit with two
// decimals; shown and typed in the user's unit.
class TempScene : public EditorScene {
  public:
    bool celsius() const { return m_celsius; }
    double value() const { return m_value; }
    // The value line as shown ("98.60 F", "37.00 c").
    std::string value_text() const;
    // The one write: a value in the shown unit.
    void save(double value);
    bool touch(const platform::TouchEvent& event);
    // What a joystick step hands over.
    void joystick_step(double value);
    // The manual entry: the field shows, takes the typed text and ends.
    void open_entry();
    void entry_ended(const std::string& text);
    const platform::native::TextFieldPtr& field() const { return m_field; }
    void backBtnRelease() override;
    void trashBtnRelease() override;
    double lowest() const;
    double highest() const;
    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.54; }
    std::string parent_scene() const override { return m_back; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void show(const std::string& number_text);
    void range_alert();
    void close_keyboard();
    std::string unit_text() const { return m_celsius ? " c" : " F"; }

    bool m_celsius = false;
    double m_value = 99.5;
    double m_start_y = 0, m_start_value = 0;
    bool m_moved = false;
    std::string m_back = "pelun-chday";
    std::string m_shown;
    platform::TextPtr m_text;
    platform::native::TextFieldPtr m_field;
    platform::TextPtr m_unit_label;
    std::shared_ptr<ui::Joystick> m_joystick;
};

} // namespace day

namespace day {

// The body weight, always stored in pounds; shown and typed in pounds,
// kilograms or stone. The value is held as text in the form it will be
// stored in (pounds, or kilograms in the kilogram mode).
class WeightScene : public EditorScene {
  public:
    enum class Unit { pounds, kilograms, stone };
    Unit unit() const { return m_unit; }
    const std::string& held() const { return m_held; }
    std::string value_text() const { return m_shown; }
    void save(const std::string& held);
    bool touch(const platform::TouchEvent& event);
    void joystick_step(double value);
    void open_entry();
    void entry_ended(const std::string& text);
    const platform::native::TextFieldPtr& field() const { return m_field; }
    void backBtnRelease() override;
    void trashBtnRelease() override;
    void onSystemEvent(const platform::Event& event) override;
    double lowest() const { return m_unit == Unit::kilograms ? 24.9 : 55; }
    double highest() const { return m_unit == Unit::kilograms ? 226.8 : 500; }

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 0.84; }
    std::string parent_scene() const override { return m_back; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void show(const std::string& held);
    void range_alert();
    void close_keyboard();
    double number() const;

    Unit m_unit = Unit::pounds;
    std::string m_held;
    double m_start_y = 0, m_start_value = 0;
    bool m_moved = false;
    std::string m_back = "pelun-chday";
    std::string m_shown;
    platform::TextPtr m_text;
    platform::native::TextFieldPtr m_field;
    platform::TextPtr m_unit_label;
    std::shared_ptr<ui::Joystick> m_joystick;
};

} // namespace day

namespace day {

// One intercourse entry: a comment and the protected and orgasm switches,
// written only by the save button. Going back drops an entry that was made
// empty for this visit.
class MultisexEditScene : public EditorScene {
  public:
    const std::string& protected_value() const { return m_protected; }
    const std::string& orgasm_value() const { return m_orgasm; }
    const platform::native::TextFieldPtr& field() const { return m_field; }
    void toggle_protected();
    void toggle_orgasm();
    void save();
    void backBtnRelease() override;
    void trashBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 1.13; }
    bool rebuilds_on_resize() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

  private:
    // Leaves to the list while the day holds an entry of the user, else to
    // the calendar.
    void leave_to_target();
    void paint_switches();

    std::string m_id;
    std::string m_protected = "0", m_orgasm = "0";
    platform::native::TextFieldPtr m_field;
    platform::ImagePtr m_switch_protected, m_switch_orgasm;
    platform::Group* m_view = nullptr;
};

} // namespace day

namespace day {

// The intercourse entries of the day as a list: a tap opens an entry in
// its editor, the delete zone removes one after a question, and the add
// control makes a new empty entry for the editor.
class MultisexScene : public EditorScene {
  public:
    enum class Mode { choose, rename, del };
    struct Row {
        std::string id; // the entry id
        std::string title;
        std::string orgasm;
        std::string image;
    };
    const std::vector<Row>& myData() const { return m_data; }
    Mode mode() const { return m_mode; }
    void set_mode(Mode mode) { m_mode = mode; }
    bool listButtonRelease(const platform::TouchEvent& event);
    // What the release of the row at a position (from 1) does.
    void choose_row(int position);
    void add_entry();

  protected:
    void build_editor(platform::Group& view) override;
    std::string title() const override;
    std::string title_icon() const override;
    double title_icon_width() const override { return 1.13; }
    std::string menu_scene() const override { return "pelun-chday"; }
    bool has_trash() const override { return false; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::ObjectPtr build_row(const platform::Json& row);
    std::vector<Row> m_data;
    Mode m_mode = Mode::choose;
    ui::tableView::ListPtr m_list;
};

} // namespace day
