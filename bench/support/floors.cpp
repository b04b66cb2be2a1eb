/*
 * The in-process floors: plain SQLite, plain libpng and one plain query.
 */
#include "support/floors.h"

#include "core/db.h"

#include <png.h>
#include <sqlite3.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <filesystem>

namespace benchsupport {

namespace {

// Measures what SQLite and libpng take when called directly, with a steady clock around the calls.
// InsertFloor copies a source database's schema and rows into memory when constructed, so run can
// be repeated and times the writing alone. The PNG function writes one frame to a file, and the
// history function queries the app's open database and builds lines of text. Where a file cannot
// be opened or completed the result is -1, which cannot be mistaken for a time.
double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

InsertFloor::InsertFloor() : InsertFloor(core::db().handle()) {}

// The connection is used during construction and neither kept nor closed, so it stays the
// caller's.
InsertFloor::InsertFloor(sqlite3* db) {
    // Entries without SQL are the indexes SQLite makes by itself for constraints; they come back
    // with their table. Names starting with sqlite_ are reserved, and creating them again would be
    // refused.
    sqlite3_stmt* st = nullptr;
    // The tables before their indexes, as the app creates them.
    sqlite3_prepare_v2(
        db,
        "SELECT type, name, sql FROM sqlite_master WHERE sql NOT NULL AND name NOT LIKE 'sqlite_%' "
        "ORDER BY type = 'index', rowid",
        -1, &st, nullptr);
    std::vector<std::string> tables;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        m_schema.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        if (type == "table")
            tables.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    for (const std::string& name : tables) {
        Table t;
        const std::string select = "SELECT * FROM \"" + name + "\" ORDER BY rowid";
        sqlite3_prepare_v2(db, select.c_str(), -1, &st, nullptr);
        const int columns = sqlite3_column_count(st);
        // A table of three columns named data gives INSERT INTO "data" VALUES (?, ?, ?).
        t.insert = "INSERT INTO \"" + name + "\" VALUES (";
        for (int i = 0; i < columns; ++i)
            t.insert += i ? ", ?" : "?";
        t.insert += ")";
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < columns; ++i) {
                // Every value is held as text, and SQLite returns a null pointer for NULL, which
                // becomes an empty string here.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                row.emplace_back(text ? text : "");
            }
            t.rows.push_back(std::move(row));
            ++m_rows;
        }
        sqlite3_finalize(st);
        m_tables.push_back(std::move(t));
    }
}

double InsertFloor::run(const std::string& path) const {
    // The error code lets a file that does not exist pass. The journal goes too, since SQLite
    // could take a leftover one for the unfinished transaction of the new file.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(path + "-journal", ec);
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and it has to be closed
        // as well.
        sqlite3_close(db);
        return -1;
    }
    // One transaction for everything; otherwise each insert would be committed, and synced to
    // disk, by itself.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // The tables must exist before an insert into them can be prepared. The indexes are created
    // here too, so the time includes keeping them up to date row by row.
    for (const std::string& sql : m_schema)
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    for (const Table& t : m_tables) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, t.insert.c_str(), -1, &st, nullptr);
        for (const auto& row : t.rows) {
            // SQLite numbers parameters from 1. SQLITE_STATIC makes no copy, which works because
            // the strings in m_tables outlive the step.
            for (std::size_t i = 0; i < row.size(); ++i)
                sqlite3_bind_text(st, static_cast<int>(i + 1), row[i].data(), static_cast<int>(row[i].size()),
                                  SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        // A statement left open would make sqlite3_close refuse with a busy error.
        sqlite3_finalize(st);
    }
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    // Read after the close, so the figure contains it.
    const double ms = ms_since(t0);
    return ok ? ms : -1;
}

namespace {

struct PngJump {
    std::jmp_buf jump;
};

// libpng requires that an error handler does not return, so this one jumps back to the setjmp in
// png_level1_ms.
void png_fail(png_structp png, png_const_charp) {
    std::longjmp(static_cast<PngJump*>(png_get_error_ptr(png))->jump, 1);
}

void png_quiet(png_structp, png_const_charp) {}

} // namespace

double png_level1_ms(const platform::Pixmap& frame, const std::string& path) {
    const auto t0 = std::chrono::steady_clock::now();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return -1;
    PngJump err;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, png_fail, png_quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Made before setjmp, because a longjmp must not skip the destructor of an object created
    // after it.
    std::vector<unsigned char> row(static_cast<std::size_t>(frame.width) * 3);
    // setjmp gives 0 when first called and 1 when png_fail jumps back, so a later libpng error
    // lands in this same clean-up.
    if (!png || !info || setjmp(err.jump)) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return -1;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y) {
        // A pixel holds red, green and blue in its lower 24 bits: 0x00336699 becomes the bytes
        // 0x33, 0x66, 0x99. The top byte is dropped.
        const std::uint32_t* in = frame.pixels.data() + static_cast<std::size_t>(frame.width) * y;
        for (int x = 0; x < frame.width; ++x) {
            row[3 * x] = static_cast<unsigned char>(in[x] >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(in[x] >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(in[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show up only here; the time is
    // read afterwards and includes it.
    const bool ok = std::fclose(file) == 0;
    return ok ? ms_since(t0) : -1;
}

double history_floor_ms(const std::string& userid, long long& rows) {
    sqlite3* db = core::db().handle();
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::string> lines;
    rows = 0;
    // The unary plus keeps SQLite from using an index on userid for the first query.
    for (const char* sql : {"SELECT day, kind, value FROM data WHERE +userid = ?",
                            "SELECT day, 'intercourse', protected FROM multisex WHERE userid = ?"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        sqlite3_bind_text(st, 1, userid.data(), static_cast<int>(userid.size()), SQLITE_STATIC);
        char line[256];
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* day = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            // Passing a null pointer for %s is undefined, hence the empty strings. A line longer
            // than 255 characters is cut off to fit the buffer.
            std::snprintf(line, sizeof line, "%s  %s: %s", day ? day : "", kind ? kind : "",
                          value ? value : "");
            lines.emplace_back(line);
            ++rows;
        }
        sqlite3_finalize(st);
    }
    return ms_since(t0);
}

} // namespace benchsupport
