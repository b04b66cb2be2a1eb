/*
 * Whether a day lies in a recorded period, from the nearest period start or
 * end before and after it, on a real database: also when a start and an end
 * share a day, where the end counts looking back and the start looking
 * forward.
 */
#include "core/cycle.h"
#include "core/db.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class PeriodMarksTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        open_database();
    }
};

TEST_F(PeriodMarksTest, ADayIsInAPeriodBetweenItsStartAndItsEnd) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> marks; // day, kind
        const char* day;
        const char* in_period;
    };
    const std::vector<Case> cases = {
        {"inside", {{"2026-01-05", "!sp!"}, {"2026-01-09", "!ep!"}}, "2026-01-07", "1"},
        {"on the start, which is also the next mark",
         {{"2026-01-05", "!sp!"}, {"2026-01-09", "!ep!"}},
         "2026-01-05",
         "0"},
        {"on the end", {{"2026-01-05", "!sp!"}, {"2026-01-09", "!ep!"}}, "2026-01-09", "0"},
        {"after the end", {{"2026-01-05", "!sp!"}, {"2026-01-09", "!ep!"}}, "2026-01-10", "0"},
        {"before the start", {{"2026-01-05", "!sp!"}, {"2026-01-09", "!ep!"}}, "2026-01-04", "0"},
        {"a start without an end", {{"2026-01-05", "!sp!"}}, "2026-01-07", "0"},
        {"the next start comes first",
         {{"2026-01-05", "!sp!"}, {"2026-01-20", "!sp!"}, {"2026-01-25", "!ep!"}},
         "2026-01-10",
         "0"},
        {"start and end on one day: looking back the end counts",
         {{"2026-01-05", "!sp!"}, {"2026-01-05", "!ep!"}, {"2026-01-09", "!ep!"}},
         "2026-01-06",
         "0"},
        {"start and end on one day: looking forward the start counts",
         {{"2026-01-05", "!sp!"}, {"2026-01-09", "!sp!"}, {"2026-01-09", "!ep!"}},
         "2026-01-07",
         "0"},
        {"an earlier end does not count",
         {{"2025-12-01", "!ep!"}, {"2026-01-05", "!sp!"}, {"2026-01-09", "!ep!"}},
         "2026-01-06",
         "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (const auto& [day, kind] : c.marks)
            EXPECT_TRUE(core::db_insert(day, kind, "1"));
        EXPECT_EQ(core::db_istodayinperiod(c.day), c.in_period);
    }
}

} // namespace
