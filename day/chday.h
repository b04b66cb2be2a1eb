/*
 * The day screen `pelun-chday`: everything recorded for the shown day of the
 * active user as a list of rows grouped in categories, and the hub from
 * which each day entry is set, removed or edited. A tap on a flag row
 * changes the entry through the core library and returns at once to the
 * month calendar, which is rebuilt from the stored data; the other rows
 * open their editors by scene name. The title bar holds the date, the back
 * control, the previous-day and next-day controls and the trash control
 * that deletes the day.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "ui/tableview.h"

#include <optional>
#include <string>
#include <vector>

namespace day {

// The task numbers of the rows; a row's task selects what a tap does.
enum Task : int {
    task_periodstart = 1,
    task_periodend = 2,
    task_note = 3,
    task_intimate = 4,
    task_temperature = 5,
    task_weight = 6,
    task_pill = 7,
    task_mood = 8,
    task_bloodflow = 9,
    task_ovulation = 10,
    task_pregnancy = 11,
    task_mucus = 12,
    task_symptoms = 13,
    task_pregweek = 14,
    task_photo = 15,
    task_cervix = 16,
    task_pregtest = 17,
};

enum class Direction { back, forward };

// The day screen's own text forms of the stored values.
std::string add_zeros(double value, int decimals);
std::string fahrenheit_to_celsius(double fahrenheit);
std::string pounds_to_kilogram(double pounds);
std::string pounds_to_stone(double pounds);
// Subtitles of recorded values; the texts pass through the user's digits
// later, when the row is drawn.
std::string temperature_subtitle(const std::string& stored, const std::string& unit);
std::string weight_subtitle(const std::string& stored, const std::string& unit);
std::string mood_subtitle(const std::string& stored);
std::string bloodflow_subtitle(const std::string& stored);
std::string symptoms_subtitle(const std::string& stored);
std::string cervix_subtitle(const std::string& stored);

class ChDayScene : public app::Scene {
  public:
    struct Row {
        int id = 0; // position in the list, from 1
        int idtask = 0;
        std::string title;
        std::string subtitle;
        std::string image;
        int moreimg = 0;
        std::string category;
        double imageW = 60, imageH = 60;
        std::string imageCol = "listItemOff"; // colour role under theme 50
    };

    const std::vector<Row>& myData() const { return m_data; }
    // The category order given to the list, before the list view drops the
    // empty ones.
    const std::vector<std::string>& order() const { return m_order_names; }
    const std::string& fordate() const { return m_day; }
    bool future_day() const { return m_future; }
    const ui::tableView::ListPtr& list() const { return m_list; }

    // The list's release handler and what a tap on the row of a position does.
    bool listButtonRelease(const platform::TouchEvent& event);
    void choose_row(int id);

    // The title bar controls.
    void backBtnRelease() override;
    void trashBtnRelease();
    void showanotherday(Direction direction);
    // The screen's way out to any scene, with the backup reminder for the calendar.
    void gotocalendar(const std::string& scene) { gotocalendar(app::SceneChange{scene}); }
    virtual void gotocalendar(app::SceneChange change);
    // The backup reminder: only for the calendar, once in 60 days.
    void checkforbackup(const std::string& scene);

    void onSystemEvent(const platform::Event& event) override;

  protected:
    // How the screen draws itself. The live screen follows the theme and
    // the language; the older variant of the screen keeps one fixed look.
    struct Look {
        bool modern = false;           // the theme-50 look
        bool language_forms = true;    // rows in the user's digits, mirrored and shortened
        bool aspect_text = true;       // text sizes follow the screen's aspect factor
        bool black = false;            // page, list and banner box black
        bool plain_futurenote = false; // the future-day text white at 90 of 255, never shrunk
        bool ends_busy = true;         // switches the busy indicator off when built
    };
    virtual Look look() const;

    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::pelun; }
    void on_remove(app::RemoveReason reason) override;

    void add_data(int task, std::string title, std::string subtitle, std::string image, int more,
                  std::string category, double w = 60, double h = 60, std::string col = "listItemOff");
    virtual void read_rows();

    // The rows that both forms of the day screen show alike. A flag row is
    // set by its entry's presence and has no row arrow.
    struct FlagRow {
        int task;
        const char* kind;
        const char* title_off;
        const char* title_on;
        const char* subtitle_on;
        const char* image_off;
        const char* image_on;
        const char* image_modern;
        const char* category;
    };
    static const FlagRow k_periodstart, k_periodend, k_pill;
    void add_flag_row(const FlagRow& row);
    // Period start, period end and pill, each unless hidden.
    void add_flag_rows();
    // A row with a value and the row arrow: "--" while nothing is recorded.
    void add_value_row(int task, const std::string& title, bool rec, const std::string& subtitle,
                       const char* image_off, const char* image_on, const char* image_modern,
                       const char* category);
    void add_note_row();
    void add_mood_row(const std::string& subtitle);
    void add_ovulation_row();
    // The subtitle of a pregnant day: the live screen counts the pregnancy
    // day, the older form names the due date.
    enum class PregnancyText { pregnancy_day, due_date };
    // True when the day calls for the pregnant order of the categories.
    bool add_pregnancy_row(PregnancyText form);
    void add_mucus_row();
    void add_symptoms_row();
    // The text forms of the recorded values of one form of the screen.
    struct ValueTexts {
        std::string (*temperature)(const std::string& stored, const std::string& unit);
        std::string (*weight)(const std::string& stored, const std::string& unit);
        std::string (*mood)(const std::string& stored);
        std::string (*bloodflow)(const std::string& stored);
    };
    // The rows from the temperature to the symptoms, which both forms add in
    // the same order; true when the day calls for the pregnant order.
    bool add_value_rows(const ValueTexts& texts, PregnancyText form);
    void add_photo_row();
    // Only while its switch is on and the day lies within a pregnancy; sets
    // the pregnancy week for the pregnancy-week page.
    void add_pregweek_row();
    bool recorded(const char* kind) const;
    std::string stored(const char* kind) const;
    std::string icon(const std::string& off, const std::string& on, const std::string& modern_name,
                     bool rec) const;
    virtual void build_title_controls(platform::Group& view);
    // Sets the list back to the kept position when the last row tap is recent.
    virtual void restore_position();
    virtual void act(const Row& row);
    // The kinds that deleting the day removes, in that order.
    virtual std::vector<std::string> deleted_kinds() const;
    void toggle_flag(const std::string& kind, const std::string& other, bool writes_change,
                     std::optional<char> reminder);
    // The ovulation alert; the answer stores the kind of mark and, when
    // asked to, marks the change for the reminders.
    void ask_ovulation(bool writes_change);
    // Sets, ends or removes a pregnancy by the state of the day.
    void toggle_pregnancy(bool writes_change);
    // True when the write was stored; else tells the user, and the screen
    // stays as it was.
    bool stored_or_told(bool stored);
    // The categories in the order of a day within a pregnancy.
    void use_pregnant_order();
    std::string image_path(const std::string& name) const;

    std::vector<Row> m_data;
    std::vector<std::string> m_order_names;
    std::string m_day;
    bool m_future = false;
    // The pregnancy week of the shown day, from 1 on, as its row shows it;
    // the row hands it to the pregnancy-week page.
    int m_pregweek = 1;
    ui::tableView::ListPtr m_list;

  private:
    platform::ObjectPtr build_row(const platform::Json& row);
    void onCompleteProtPT(const platform::Event& event);
    void onCompleteProtO(const platform::Event& event, bool writes_change);
    void onComplete(const platform::Event& event);

    std::vector<platform::Json> m_order;
};

} // namespace day
