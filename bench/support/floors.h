/*
 * The floors the benchmarks set their figures beside: what the libraries the
 * app is built on take for the same work without the app. The floor of a
 * frame is a program of its own (frame_recipe.h); these run in the
 * benchmark's process.
 *
 * - InsertFloor: SQLite inserting the rows of a diary into a new file with
 *   the app's tables and indexes, in one transaction;
 * - png_level1_ms: libpng writing a frame at compression level 1;
 * - history_floor_ms: one query reading every row of a user's history,
 *   each row formatted into a line of text.
 */
#pragma once

#include "platform/render/render.h"

#include <string>
#include <vector>

struct sqlite3;

namespace benchsupport {

class InsertFloor {
  public:
    // Reads the schema and every row of a database: the app's open one, or
    // another connection (a process of its own opens the diary anew).
    InsertFloor();
    explicit InsertFloor(sqlite3* source);
    // Inserts the rows into a new file at path (removed first) and returns
    // the milliseconds taken, the schema's creation and the commit included.
    double run(const std::string& path) const;
    long long rows() const { return m_rows; }

  private:
    struct Table {
        std::string insert;
        std::vector<std::vector<std::string>> rows;
    };
    std::vector<std::string> m_schema; // tables first, then indexes
    std::vector<Table> m_tables;
    long long m_rows = 0;
};

// Writes the frame as a PNG with plain libpng at level 1, without a row
// filter, as the app's captures are written; the milliseconds taken, or a
// negative figure when the file could not be written.
double png_level1_ms(const platform::Pixmap& frame, const std::string& path);

// Reads and formats every history row of the user from the open database;
// the milliseconds taken. rows is set to the rows read.
double history_floor_ms(const std::string& userid, long long& rows);

} // namespace benchsupport
