/*
 * The detail bar over a month calendar's info bar (see infobar_host.h).
 */
#include "calendar/infobar_host.h"

#include <string>
#include <utility>

namespace calendar {

using namespace platform;

// Fills a DetailBarHost with the placement values and with callbacks that reach back into the
// calendar, then hands it to the new DetailBar. The callbacks outlive the by-value host, so they
// must capture what its reference members refer to, never host itself.
std::unique_ptr<DetailBar> new_info_detail_bar(Group& view, const InfoBarPlace& place, InfoBarHost host) {
    DetailBarHost bar_host{.guard = std::move(host.guard)};
    bar_host.view = &view;
    bar_host.top = place.top;
    bar_host.height = place.height;
    bar_host.content_width = place.content_width;
    bar_host.font_resize = place.font_resize;
    bar_host.theme50 = place.theme50;
    ObjectPtr& bar = host.bar;
    ListenerId& bar_touch = host.bar_touch;
    bar_host.detach_info_touch = [&bar, &bar_touch] {
        if (bar && bar_touch)
            bar->removeListener(bar_touch);
        // Zeroed even when the bar is already gone: attach adds a listener only while the id is 0,
        // so a stale id would keep the legend off.
        bar_touch = 0;
    };
    bar_host.attach_info_touch = [&bar, &bar_touch, legend = std::move(host.legend_touch)] {
        if (bar && !bar_touch)
            bar_touch = bar->addTouchListener(legend);
    };
    bar_host.removeall = std::move(host.removeall);
    // An alias, not a copy of the pointer, which would keep serving the news of an earlier build.
    const std::shared_ptr<community::news::NewsTarget>& news = host.news;
    bar_host.news_text = [&news] { return news ? news->infobarnews_text : std::string(); };
    bar_host.set_news_text = [&news](const std::string& text) {
        if (news)
            news->infobarnews_text = text;
    };
    bar_host.news_link = [&news] { return news ? news->infobarnews_link : std::string(); };
    return std::make_unique<DetailBar>(std::move(bar_host));
}

} // namespace calendar
