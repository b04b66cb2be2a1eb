/*
 * The history list `pelun-stat-list`: every diary entry of the active user
 * as one row, with its day, an icon and its value in words and in the
 * user's units; all intercourse entries of a day share one row. A search row
 * for the notes stands first. The list can be sorted both ways, narrowed by
 * the filter (`pelun-stat-list-select`), the time range
 * (`pelun-stat-list-time`) and the note search, and mailed as plain text; a
 * row opens its day on the day screen, and the cycle history is one button
 * away.
 *
 * The rows are worked out in plain functions below (reading, texts,
 * merging, order, mail text), which the screen and the tests share. The
 * screen counts its rows in the database and makes them a few days at a
 * time as they scroll into view, and the list view builds display objects
 * only for the rows in view, so a diary of many thousand entries opens as
 * fast as a short one.
 */
#pragma once

#include "platform/native/textfield.h"
#include "stats/statscene.h"
#include "ui/tableview.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace stats {

// One stored day entry or intercourse entry as the list reads it.
struct HistoryEntry {
    std::string day;
    std::string kind;  // "!sp!", ...; "multisex" for an intercourse entry
    std::string value; // for an intercourse entry its protection value
};

// One entry row of the list.
struct HistoryRow {
    std::string title;                   // the day key
    std::string subtitle;                // the row text, without the count of merged entries
    std::string image;                   // the icon's path
    std::string imageCol = "listItemOn"; // the icon's colour role under theme 50
    double imageW = 60, imageH = 60;
    int scalemyimg = 0;            // 1: the icon is drawn smaller (mood rows of the classic looks)
    std::string isProtected = "0"; // the `protected` field: an intercourse row's protection value
    int numberOfMultiSex = 0;      // intercourse entries merged into the row
    bool intercourse = false;      // the row takes further intercourse entries of its day
    bool all_protected = false;    // every merged entry is protected
    int filter_row = 0;            // the filter row that hides the kind

    // The text as drawn: with " x" and the count when entries were merged.
    std::string shown_text() const;
};

// What the rows depend on besides the entries.
struct HistorySettings {
    std::set<int> hidden; // filter rows hidden by "!li!"
    bool theme50 = false;
    std::string weight = "0";       // unit mirror
    std::string temperature = "0";  // unit mirror
    std::string protectedsex = "0"; // old intercourse flags show their protection
    int sortStatList = 0;           // 0 newest first, 1 oldest first
};

// The filter rows that the stored value of "!li!" hides: each item carries a
// row number before its hyphen (the state after it is not looked at).
std::set<int> hidden_filter_rows(const std::string& li);

// The filter row that hides a kind; 0 for a kind the list does not show.
int filter_row_of(const std::string& kind);

// The row of one entry; nothing for a hidden kind or a kind without a row.
std::optional<HistoryRow> history_row(const HistoryEntry& entry, const HistorySettings& settings);

// The rows of the entries in the order given (day entries first, then the
// intercourse entries): one row per entry, the intercourse entries of a day
// merged into its first intercourse row, then sorted.
std::vector<HistoryRow> history_rows(const std::vector<HistoryEntry>& entries,
                                     const HistorySettings& settings);

// Orders rows by day key and then row text, both descending (sortStatList
// 0) or both ascending (1), comparing plain texts.
void sort_history(std::vector<HistoryRow>& rows, int sortStatList);

// The mail body: one line per row, day key, a blank and the row text.
std::string history_mail_text(const std::vector<HistoryRow>& rows);

// The date line of a day key in the active language ("  5. Jan 2014").
std::string history_date_line(const std::string& day);

// The entries of the active user that the list shows: the day entries
// within the range (both ends, day keys compared as texts), only the notes
// that contain the search text when one is given; then the intercourse
// entries in the same range when they are read at all. In no particular
// order within each of the two: history_rows sorts them.
struct HistoryQuery {
    std::string user;
    std::optional<std::pair<std::string, std::string>> range;
    std::optional<std::string> search;
    bool intercourse = true;
};
std::vector<HistoryEntry> read_history(const HistoryQuery& query);

// The time range in force: both ends set (other than the number 0).
std::optional<std::pair<std::string, std::string>> history_range();

// The rows of a query in list order, counted and made a few days at a time
// in list order. Counting walks the database's indexes only, and making
// reads and turns into rows only the entries of the next days, so the first
// rows of a long diary are ready long before its last ones would be. The
// rows are those that history_rows makes of all entries that read_history
// reads, for every day key stored as text; they stay once made.
class HistoryPages {
  public:
    HistoryPages() = default;
    HistoryPages(HistoryQuery query, HistorySettings settings);

    // Counts the rows of up to that many more days.
    void count_more(std::size_t days);
    // Counts the rows of every day left.
    void count_all();
    // The rows counted so far, made or not, and whether every day is counted.
    std::size_t size() const { return m_count; }
    bool counted_all() const { return m_counted_all; }

    // The row at a position from 0, made together with every row before
    // it; nothing past the end. The pointer lasts until the next row is made.
    const HistoryRow* row(std::size_t index);
    // Every row.
    const std::vector<HistoryRow>& rows();
    // The rows made so far.
    std::size_t made() const { return m_rows.size(); }

  private:
    struct Bound {
        std::string day;
        bool included = true;
    };
    // Makes the rows of the next days, or of all days left.
    void read_next(bool to_the_end);
    // The last day of a step of that many days after a day (from the first
    // day when none); nothing when no day is left.
    std::optional<std::string> next_last(const std::optional<std::string>& after, std::size_t days) const;
    // " AND day ..." with one lower and one upper bound: the range, the
    // days after `after` and, when given, up to `last`.
    std::string days_sql(std::vector<std::string>& params, const std::optional<std::string>& after,
                         const std::optional<std::string>& last) const;
    // " AND value LIKE ..." for a note search.
    std::string search_sql(std::vector<std::string>& params) const;
    // Whether day a comes before day b in list order.
    bool before(const std::string& a, const std::string& b) const;

    static constexpr std::size_t k_most_counted_days = 4096;

    HistoryQuery m_query;
    HistorySettings m_settings;
    std::vector<std::string> m_kinds; // the kinds of the table data that make rows
    std::size_t m_merging = 0;        // the last ones of m_kinds merge per day
    std::vector<HistoryRow> m_rows;
    std::optional<std::string> m_read; // the last day made
    std::size_t m_days = 0;            // the days of the next step that makes rows
    bool m_done = true;
    std::size_t m_count = 0;
    std::optional<std::string> m_counted_to; // the last day counted
    bool m_counted_all = true;
};

class StatListScene : public StatScene {
  public:
    ~StatListScene() override;

    // What the tests look at: every row, made now when not yet made.
    const std::vector<HistoryRow>& rows() const { return m_pages.rows(); }
    // The mail text of the rows shown.
    std::string mail_body() const { return history_mail_text(m_pages.rows()); }
    const ui::tableView::ListPtr& list() const { return m_list; }
    // Whether the list holds the rows of every day yet.
    bool counted_all() const { return m_pages.counted_all(); }
    const platform::native::TextFieldPtr& search_field() const { return m_field; }

    // The controls.
    void sortBtnRelease();
    void mailBtnRelease();
    void listButtonRelease(int id);
    void submit_search(const std::string& text);
    void clear_search();

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    void on_remove(app::RemoveReason reason) override;
    bool rebuilds_on_resize() const override { return false; }

  private:
    platform::ObjectPtr build_row(const platform::Json& record);
    platform::ObjectPtr build_search_row();
    void follow_search_row();
    // Lays out the rows of the next days counted, until every day is.
    void count_more_rows();
    void rebuild();

    // The rows are made as the list asks for them, also from const readers.
    mutable HistoryPages m_pages;
    ui::tableView::ListPtr m_list;
    platform::native::TextFieldPtr m_field;
    platform::ListenerId m_frame_listener = 0;
    double m_band_top = 0;
};

} // namespace stats
