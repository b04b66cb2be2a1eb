/*
 * The detail bar over a month calendar's info bar, as the live calendar
 * and the two older calendars set it up: the bar takes the info bar's own
 * touch handler (the legend) off while it is shown and puts it back when it
 * closes, leaves through the calendar's removeall and guard, and reads and
 * clears the news of the calendar's build.
 */
#pragma once

#include "calendar/detailbar.h"
#include "community/calendar_news.h"
#include "platform/display/display.h"
#include "platform/runtime/guard.h"

#include <functional>
#include <memory>

namespace calendar {

// Where the info bar lies and how the calendar draws.
struct InfoBarPlace {
    double top = 0, height = 260;
    double content_width = 768;
    double font_resize = 1;
    bool theme50 = false;
};

// What the calendar lends the detail bar. The references are the
// calendar's own members, read each time the bar needs them, since every
// build replaces the info bar and the news; the calendar owns the detail
// bar, so they outlive it.
struct InfoBarHost {
    platform::ObjectPtr& bar;
    platform::ListenerId& bar_touch;
    const std::shared_ptr<community::news::NewsTarget>& news;
    // The info bar's own touch handler, the legend.
    platform::TouchListener legend_touch;
    std::function<void()> removeall;
    platform::Guard guard;
};

// The detail bar drawn into view over the info bar.
std::unique_ptr<DetailBar> new_info_detail_bar(platform::Group& view, const InfoBarPlace& place,
                                               InfoBarHost host);

} // namespace calendar
