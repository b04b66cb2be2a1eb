/*
 * The core library's test fixture.
 */
#include "support/core_fixture.h"

#include "core/db.h"
#include "core/reset.h"
#include "core/state.h"
#include "platform/device/files.h"
#include "platform/runtime/runtime.h"
#include "support/host_stubs.h"
#include "support/shell_stub.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace testsupport {

// Prepares and undoes the process-wide state a core test depends on: time zone, documents folder,
// core globals, host stubs and clock. SetUp puts these in place, a test then opens the database or
// sets a virtual clock as needed, and TearDown resets the core before it deletes the folder. The
// previous zone is remembered as present or absent, so an unset TZ becomes unset again.
ScopedTimeZone::ScopedTimeZone(const char* zone) {
    if (const char* prev = std::getenv("TZ")) {
        m_had_previous = true;
        m_previous = prev;
    }
    setenv("TZ", zone, 1);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (m_had_previous)
        setenv("TZ", m_previous.c_str(), 1);
    else
        unsetenv("TZ");
    // The C library keeps the zone it last read, so changing the variable is followed by tzset.
    tzset();
}

void use_virtual_clock(double epoch_seconds) {
    platform::Runtime::get().reset(std::make_unique<platform::VirtualClock>(epoch_seconds));
}

// use_real_clock() is defined with the loopback server helpers (fake_server.cpp).

void CoreFixture::SetUp() {
    m_zone = std::make_unique<ScopedTimeZone>("Europe/Berlin");
    m_docs = std::make_unique<TempFolder>();
    core::reset_for_tests();
    shell_link_stub().install();
    backup_host().install();
    // Keep the test output quiet: log lines are collected nowhere.
    core::globals().log = [](const std::string&) {};
    // Needs m_docs, created above; the resource folder keeps its current value.
    platform::set_folders(platform::folders().resource, m_docs->path(), m_docs->path() + "/tmp");
}

// The real clock comes back here, so a test that stopped the clock does not affect the next one.
void CoreFixture::TearDown() {
    core::reset_for_tests();
    shell_link_stub().install();
    use_real_clock();
    m_docs.reset();
    m_zone.reset();
}

bool CoreFixture::open_database() {
    const bool opened = core::newdb("0");
    // Runs even when opening failed.
    core::prefs().actuserid = core::db_getactualuserid();
    return opened;
}

std::string CoreFixture::db_path() const {
    return core::database_path();
}

// The table needs an id column, which fixes the row order so that dumps can be compared.
std::vector<std::string> CoreFixture::dump_table(const std::string& table) {
    std::vector<std::string> out;
    auto st = core::db().prepare("SELECT * FROM " + table + " ORDER BY id");
    while (st.step()) {
        std::string line;
        for (int i = 0; i < st.column_count(); ++i)
            line += (i ? "|" : "") + st.column_name(i) + "=" + (st.column_is_null(i) ? "NULL" : st.text(i));
        out.push_back(line);
    }
    return out;
}

} // namespace testsupport
