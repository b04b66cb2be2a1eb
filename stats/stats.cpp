/*
 * Registration of the statistics scenes (see stats.h).
 */
#include "stats/stats.h"

#include "app/director.h"
#include "stats/stat_list.h"
#include "stats/stat_list_select.h"
#include "stats/stat_list_time.h"
#include "stats/stat_listcyclelength.h"
#include "stats/stat_temp.h"
#include "stats/stat_weight.h"

namespace stats {

void install() {
    app::register_scene<StatListScene>("pelun-stat-list");
    app::register_scene<StatListSelectScene>("pelun-stat-list-select");
    app::register_scene<StatListTimeScene>("pelun-stat-list-time");
    app::register_scene<StatListCycleLengthScene>("pelun-stat-listcyclelength");
    app::register_scene<StatTempScene>("pelun-stat-temp");
    app::register_scene<StatWeightScene>("pelun-stat-weight");
}

} // namespace stats
