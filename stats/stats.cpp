/*
 * Registration of the statistics scenes (see stats.h).
 */
#include "stats/stats.h"

#include "app/director.h"
#include "core/scenes.h"
#include "stats/stat_list.h"
#include "stats/stat_list_select.h"
#include "stats/stat_list_time.h"
#include "stats/stat_listcyclelength.h"
#include "stats/stat_temp.h"
#include "stats/stat_weight.h"

namespace stats {

// Ties each scene name in core::scenes to the class that builds that screen, so that a change of
// scene by name, as leave_to() makes it, finds its class; a name must be registered here before a
// screen goes to it.
void install() {
    app::register_scene<StatListScene>(core::scenes::stat_list);
    app::register_scene<StatListSelectScene>(core::scenes::stat_list_select);
    app::register_scene<StatListTimeScene>(core::scenes::stat_list_time);
    app::register_scene<StatListCycleLengthScene>(core::scenes::stat_listcyclelength);
    app::register_scene<StatTempScene>(core::scenes::stat_temp);
    app::register_scene<StatWeightScene>(core::scenes::stat_weight);
}

} // namespace stats
