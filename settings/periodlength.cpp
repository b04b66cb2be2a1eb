/*
 * The period length screen `pelun-periodlength`: the entered period length
 * of the active user, 1 to 15 days, and the switch that makes the
 * predictions use the average of every recorded period instead (see
 * swipevalue.h).
 */
#include "core/cycle.h"
#include "core/keys.h"
#include "core/state.h"
#include "settings/swipevalue.h"

namespace settings {

namespace {

const LengthMember& period_member() {
    static const LengthMember member = [] {
        LengthMember m;
        m.title = "lg_pl_periodlength";
        m.key = core::keys::pl;
        m.fallback = "5";
        m.auto_key = core::keys::pa;
        m.min = 1;
        m.max = 15;
        m.icon = "list_pref_periodlength.png";
        m.set_mirror = [](int value) { core::prefs().periodlength = value; };
        m.average = [](int fallback) { return core::calc_avgperiodlength("", fallback); };
        return m;
    }();
    return member;
}

} // namespace

PeriodLengthScene::PeriodLengthScene() : LengthScene(period_member()) {}

} // namespace settings
