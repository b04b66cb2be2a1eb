/*
 * A test fixture for the core library: a fresh temporary documents folder
 * with a real "pelun.db" in it, the active user 1, the preference mirrors and
 * run-time globals at their defaults, and the time zone Europe/Berlin.
 */
#pragma once

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Sets TZ and re-reads it; restores the previous zone when destroyed.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    bool m_had_previous = false;
    std::string m_previous;
};

// Lets the app's clock stand still at the given time (until the fixture ends),
// or puts the real clock back.
void use_virtual_clock(double epoch_seconds);
void use_real_clock();

class CoreFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the database as the app does at start (newdb("0")) and makes user 1 active.
    // False when the database could not be opened or prepared; some cases
    // make it fail on purpose.
    bool open_database();
    const std::string& documents() const { return m_docs->path(); }
    std::string db_path() const;

    // Rows of a table as "col=value|col=value" texts, for comparing whole tables.
    std::vector<std::string> dump_table(const std::string& table);

  private:
    std::unique_ptr<ScopedTimeZone> m_zone;
    std::unique_ptr<TempFolder> m_docs;
};

} // namespace testsupport
