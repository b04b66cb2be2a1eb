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
    void gotocalendar(const std::string& scene);
    // The backup reminder: only for the calendar, once in 60 days.
    void checkforbackup(const std::string& scene);

    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return "pelun"; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void add_data(int task, std::string title, std::string subtitle, std::string image, int more,
                  std::string category, double w = 60, double h = 60, std::string col = "listItemOff");
    void read_rows();
    void build_title_controls(platform::Group& view);
    platform::ObjectPtr build_row(const platform::Json& row);
    void act(const Row& row);
    void toggle_flag(const std::string& kind, const std::string& other, bool writes_change,
                     std::optional<char> reminder);
    void onCompleteProtPT(const platform::Event& event);
    void onCompleteProtO(const platform::Event& event);
    void onComplete(const platform::Event& event);
    std::string image_path(const std::string& name) const;

    std::vector<Row> m_data;
    std::vector<std::string> m_order_names;
    std::vector<platform::Json> m_order;
    std::string m_day;
    bool m_future = false;
    ui::tableView::ListPtr m_list;
};

} // namespace day
