/*
 * Thin RAII wrappers over SQLite: one connection and its prepared
 * statements. Every value reaches a statement as a bound text parameter, so
 * quotes and other characters in user texts are stored exactly as typed and
 * no text ever changes what a statement does.
 *
 * The connection keeps the statements of run(), query() and scalar() once
 * compiled, keyed by their SQL text: the calendar asks the same few
 * questions for every day it draws, and compiling them again each time
 * cost more than answering them. A kept statement is reset and its
 * bindings cleared after every use.
 */
#pragma once

#include "core/value.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace core::sql {

// One result row as a record keyed by column name. Columns holding NULL are
// left out, as the engine's row records leave out nil fields.
using Row = std::map<std::string, std::string>;

class Statement {
  public:
    Statement() = default;
    Statement(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    // A statement that the connection keeps: it is reset, not finalized, when
    // this wrapper goes.
    static Statement borrowed(sqlite3_stmt* stmt) {
        Statement s(stmt);
        s.m_borrowed = true;
        return s;
    }
    ~Statement();
    Statement(Statement&& other) noexcept : m_stmt(other.m_stmt), m_borrowed(other.m_borrowed) {
        other.m_stmt = nullptr;
    }
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool valid() const { return m_stmt != nullptr; }
    explicit operator bool() const { return valid(); }

    // Binds text to the parameter at index (1-based). Returns *this for chaining.
    Statement& bind(int index, const TextValue& value);
    // Binds the values to the parameters 1, 2, ... in order.
    Statement& bind_all(std::initializer_list<TextValue> values);
    Statement& bind_all(const std::vector<std::string>& values);

    // Runs one step: true while a row is available.
    bool step();
    // Runs the statement to the end (for writes). True when it finished without error.
    bool run();
    void reset();

    int column_count() const;
    std::string column_name(int index) const;
    bool column_is_null(int index) const;
    // The column as text; "" for NULL.
    std::string text(int index) const;
    long long integer(int index) const;
    double number(int index) const;
    // The current row as a record.
    Row row() const;

    sqlite3_stmt* handle() const { return m_stmt; }

  private:
    void release();
    sqlite3_stmt* m_stmt = nullptr;
    bool m_borrowed = false;
};

enum class OpenMode { ReadWriteCreate, ReadOnly };

// Where one table of a connection's database stands: equal states mean that
// no row of the table was written in between, through this connection or
// any other, that no table was made or dropped, and that the connection was
// not opened anew. A closed connection, or one whose state could not be
// read, has none and equals no state.
struct DataState {
    unsigned long long opening = 0; // which opening of a connection, 0 for none
    long long table_writes = 0;     // rows of the table written through this connection
    long long unseen_writes = 0;    // rows written that no table's count holds (a table emptied whole)
    long long version = 0;          // commits of other connections seen
    long long schema = 0;           // the schema's version
    bool operator==(const DataState& o) const {
        return opening != 0 && opening == o.opening && table_writes == o.table_writes &&
               unseen_writes == o.unseen_writes && version == o.version && schema == o.schema;
    }
    bool operator!=(const DataState& o) const { return !(*this == o); }
};

class Connection {
  public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens (and, in the default mode, creates) the file. On failure the
    // connection stays closed and error() tells why.
    bool open(const std::string& path, OpenMode mode = OpenMode::ReadWriteCreate);
    void close();
    bool is_open() const { return m_db != nullptr; }
    explicit operator bool() const { return is_open(); }
    const std::string& path() const { return m_path; }

    // A prepared statement; an invalid one when the connection is closed or
    // the SQL does not compile (every use of an invalid statement is a no-op).
    Statement prepare(const std::string& sql) const;
    // Runs SQL that takes no parameters (schema statements); true on success.
    bool exec(const std::string& sql) const;
    // Runs a statement with bound text parameters to the end; true on success.
    bool run(const std::string& sql, std::initializer_list<TextValue> params) const;
    bool run(const std::string& sql, const std::vector<std::string>& params) const;
    // All rows of a query with bound text parameters.
    std::vector<Row> query(const std::string& sql, std::initializer_list<TextValue> params = {}) const;
    std::vector<Row> query(const std::string& sql, const std::vector<std::string>& params) const;
    // The first column of the first row as text, or nothing.
    std::optional<std::string> scalar(const std::string& sql,
                                      std::initializer_list<TextValue> params = {}) const;

    long long last_insert_rowid() const;
    int changes() const;
    // The state of a table as this connection sees it now; results computed
    // from its rows hold while it stays the same.
    DataState data_state(const std::string& table) const;
    // The primary result code of the latest failed call on this connection.
    int last_error_code() const;
    // The primary result code of the latest write or statement run that
    // failed, kept while later calls succeed; SQLITE_OK when none failed.
    int last_write_failure_code() const;
    std::string error() const;

    sqlite3* handle() const { return m_db; }

  private:
    // The kept statement for the SQL, compiled on first use; an owned one
    // while the kept one is in use; invalid when it does not compile.
    Statement cached(const std::string& sql) const;
    void drop_cache() const;

    // The rows written through the connection, by table.
    struct Writes {
        std::unordered_map<std::string, long long> by_table;
        long long all = 0;
    };

    sqlite3* m_db = nullptr;
    unsigned long long m_opening = 0;
    std::unique_ptr<Writes> m_writes;
    mutable std::unordered_map<std::string, sqlite3_stmt*> m_cache;
    std::string m_path;
    std::string m_open_error;
};

} // namespace core::sql
