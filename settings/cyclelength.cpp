/*
 * The cycle length screen `pelun-cyclelength`: the entered cycle length of
 * the active user, 15 to 99 days, and the switch that makes the predictions
 * use the average cycle since the latest pregnancy end instead (see
 * swipevalue.h).
 */
#include "core/cycle.h"
#include "core/keys.h"
#include "core/state.h"
#include "settings/swipevalue.h"

namespace settings {

namespace {

const LengthMember& cycle_member() {
    static const LengthMember member = [] {
        LengthMember m;
        m.title = "lg_cl_cyclelength";
        m.key = core::keys::cl;
        m.fallback = "28";
        m.auto_key = core::keys::ca;
        m.min = 15;
        m.max = 99;
        m.icon = "list_pref_cyclelength.png";
        m.set_mirror = [](int value) { core::prefs().cyclelength = value; };
        m.average = [](int fallback) {
            return core::calc_avgcyclelength(core::db_latestendpregnancy(""), fallback);
        };
        return m;
    }();
    return member;
}

} // namespace

CycleLengthScene::CycleLengthScene() : LengthScene(cycle_member()) {}

} // namespace settings
