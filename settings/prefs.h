/*
 * The settings hub `pelun-prefs`: one scrolling list, under category
 * headers, of every setting and service screen of the app, each row with
 * its current value as a subtitle. It writes no preference; every value it
 * shows is read afresh (loadbasicprefs) each time it is built, so it also
 * puts the preference mirrors back in line with the store for the calendar.
 * Rows open their screens by scene name, or an outside page in the system's
 * browser while the hub stays shown.
 */
#pragma once

#include "app/scene.h"
#include "platform/native/webview.h"
#include "ui/tableview.h"

#include <string>
#include <vector>

namespace settings {

class PrefsScene : public app::Scene {
  public:
    // The outside pages a row can open.
    enum class Page { none, rating, privacy, terms, transparency };

    struct Row {
        std::string title;
        std::string subtitle;
        std::string image;
        std::string category;
        std::string scene; // the scene a tap opens, when the row opens one
        Page page = Page::none;
        int moreimg = 1;
        double imageW = 60, imageH = 60; // nominal icon size of the modern look
        bool web_row = false;            // the test row that shows a web view
        bool tinted = true;              // the modern look colours the icon
        int id = 0;                      // position in the list, from 1
    };

    const std::vector<Row>& myData() const { return m_data; }
    const ui::tableView::ListPtr& list() const { return m_list; }
    // The row of that title, or nothing.
    const Row* row_titled(const std::string& title) const;

    bool listButtonRelease(const platform::TouchEvent& event);
    // What a tap on the row of that position does.
    void choose_row(int id);
    // The address of an outside page at that time (seconds since the epoch).
    static std::string page_url(Page page, double now);

    void backBtnRelease() override;
    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string back_image() const override;
    void title_tapped() override;
    bool honours_noclean() const override { return true; }
    void on_remove(app::RemoveReason reason) override;

  private:
    void read_rows();
    void add_row(Row row);
    platform::ObjectPtr build_row(const platform::Json& row);

    std::vector<Row> m_data;
    std::vector<platform::Json> m_order;
    ui::tableView::ListPtr m_list;
    std::vector<platform::native::WebViewPtr> m_web_views;
};

} // namespace settings
