/*
 * The SQLite connection and statement wrappers.
 */
#include "core/sqlite.h"

#include <sqlite3.h>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core::sql {

namespace {

// More distinct statements than this are not kept: the cache starts afresh.
constexpr std::size_t k_max_cached = 128;

} // namespace

Statement::~Statement() {
    release();
}

void Statement::release() {
    if (!m_stmt)
        return;
    if (m_borrowed) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    } else {
        sqlite3_finalize(m_stmt);
    }
    m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        release();
        m_stmt = other.m_stmt;
        m_borrowed = other.m_borrowed;
        other.m_stmt = nullptr;
    }
    return *this;
}

Statement& Statement::bind(int index, const TextValue& value) {
    if (m_stmt) {
        const std::string& s = value.str();
        sqlite3_bind_text(m_stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

Statement& Statement::bind_all(std::initializer_list<TextValue> values) {
    int i = 1;
    for (const auto& v : values)
        bind(i++, v);
    return *this;
}

Statement& Statement::bind_all(const std::vector<std::string>& values) {
    int i = 1;
    for (const auto& v : values)
        bind(i++, v);
    return *this;
}

bool Statement::step() {
    if (!m_stmt)
        return false;
    return sqlite3_step(m_stmt) == SQLITE_ROW;
}

namespace {

// The primary result code of the latest write that failed on any
// connection. Later calls that succeed (the reads a screen makes before it
// tells the user) do not clear it, as they clear the connection's own code.
int& latest_write_failure() {
    static int code = SQLITE_OK;
    return code;
}

} // namespace

bool Statement::run() {
    if (!m_stmt)
        return false;
    int rc;
    do
        rc = sqlite3_step(m_stmt);
    while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE)
        latest_write_failure() = rc & 0xff;
    return rc == SQLITE_DONE;
}

void Statement::reset() {
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

int Statement::column_count() const {
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

std::string Statement::column_name(int index) const {
    const char* name = m_stmt ? sqlite3_column_name(m_stmt, index) : nullptr;
    return name ? name : "";
}

bool Statement::column_is_null(int index) const {
    return !m_stmt || sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

std::string Statement::text(int index) const {
    if (!m_stmt)
        return {};
    const unsigned char* p = sqlite3_column_text(m_stmt, index);
    if (!p)
        return {};
    int n = sqlite3_column_bytes(m_stmt, index);
    return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
}

long long Statement::integer(int index) const {
    return m_stmt ? sqlite3_column_int64(m_stmt, index) : 0;
}

double Statement::number(int index) const {
    return m_stmt ? sqlite3_column_double(m_stmt, index) : 0;
}

Row Statement::row() const {
    Row r;
    for (int i = 0, n = column_count(); i < n; ++i)
        if (!column_is_null(i))
            r[column_name(i)] = text(i);
    return r;
}

Connection::~Connection() {
    close();
}

Connection::Connection(Connection&& other) noexcept
    : m_db(other.m_db), m_opening(other.m_opening), m_writes(std::move(other.m_writes)),
      m_cache(std::move(other.m_cache)), m_path(std::move(other.m_path)),
      m_open_error(std::move(other.m_open_error)) {
    other.m_db = nullptr;
    other.m_opening = 0;
    other.m_cache.clear();
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        m_db = other.m_db;
        m_opening = other.m_opening;
        other.m_opening = 0;
        m_writes = std::move(other.m_writes);
        m_cache = std::move(other.m_cache);
        other.m_cache.clear();
        m_path = std::move(other.m_path);
        m_open_error = std::move(other.m_open_error);
        other.m_db = nullptr;
    }
    return *this;
}

namespace {

// The app's databases hold the diary and the passcode: they are the user's
// alone. A new file is made with owner-only access before SQLite opens it
// (SQLite gives its journals the mode of the database file), and an older
// file that others could read loses their access.
void keep_private(const std::string& path) {
    if (path.empty() || path == ":memory:")
        return;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
        return;
    }
    if (S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
        ::chmod(path.c_str(), st.st_mode & 0700);
}

} // namespace

bool Connection::open(const std::string& path, OpenMode mode) {
    close();
    m_path = path;
    m_open_error.clear();
    if (mode == OpenMode::ReadWriteCreate)
        keep_private(path);
    int flags =
        mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        m_open_error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return false;
    }
    // Another process holding the file briefly (a backup tool) should not
    // make a read fail at once.
    sqlite3_busy_timeout(db, 200);
    static std::atomic<unsigned long long> openings{0};
    m_db = db;
    m_opening = ++openings;
    // Each row written is counted for its table (the count lives apart from
    // the connection object, which may move).
    m_writes = std::make_unique<Writes>();
    sqlite3_update_hook(
        db,
        [](void* writes, int, const char*, const char* table, sqlite3_int64) {
            auto* w = static_cast<Writes*>(writes);
            ++w->by_table[table];
            ++w->all;
        },
        m_writes.get());
    return true;
}

void Connection::drop_cache() const {
    for (auto& [sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    m_cache.clear();
}

Statement Connection::cached(const std::string& sql) const {
    if (!m_db)
        return {};
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) {
        // A kept statement that is still stepping belongs to a use further
        // up; this use gets its own.
        if (sqlite3_stmt_busy(it->second))
            return prepare(sql);
        return Statement::borrowed(it->second);
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return {};
    }
    if (m_cache.size() >= k_max_cached)
        drop_cache();
    m_cache.emplace(sql, stmt);
    return Statement::borrowed(stmt);
}

void Connection::close() {
    drop_cache();
    if (m_db) {
        // close_v2 waits for statements still alive elsewhere instead of failing.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_opening = 0;
    m_writes.reset();
}

Statement Connection::prepare(const std::string& sql) const {
    if (!m_db)
        return {};
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return {};
    }
    return Statement(stmt);
}

bool Connection::exec(const std::string& sql) const {
    if (!m_db)
        return false;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        latest_write_failure() = rc & 0xff;
    return rc == SQLITE_OK;
}

bool Connection::run(const std::string& sql, std::initializer_list<TextValue> params) const {
    Statement st = cached(sql);
    st.bind_all(params);
    return st.run();
}

bool Connection::run(const std::string& sql, const std::vector<std::string>& params) const {
    Statement st = cached(sql);
    st.bind_all(params);
    return st.run();
}

std::vector<Row> Connection::query(const std::string& sql, std::initializer_list<TextValue> params) const {
    std::vector<Row> rows;
    Statement st = cached(sql);
    st.bind_all(params);
    while (st.step())
        rows.push_back(st.row());
    return rows;
}

std::vector<Row> Connection::query(const std::string& sql, const std::vector<std::string>& params) const {
    std::vector<Row> rows;
    Statement st = cached(sql);
    st.bind_all(params);
    while (st.step())
        rows.push_back(st.row());
    return rows;
}

std::optional<std::string> Connection::scalar(const std::string& sql,
                                              std::initializer_list<TextValue> params) const {
    Statement st = cached(sql);
    st.bind_all(params);
    if (st.step() && !st.column_is_null(0))
        return st.text(0);
    return std::nullopt;
}

long long Connection::last_insert_rowid() const {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int Connection::changes() const {
    return m_db ? sqlite3_changes(m_db) : 0;
}

DataState Connection::data_state(const std::string& table) const {
    DataState state;
    if (!m_db || !m_writes)
        return state;
    const auto found = m_writes->by_table.find(table);
    state.table_writes = found == m_writes->by_table.end() ? 0 : found->second;
    // A table emptied whole by a DELETE without a condition is not counted
    // row by row, but its rows are among the connection's changes.
    state.unseen_writes = sqlite3_total_changes64(m_db) - m_writes->all;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT * FROM pragma_data_version, pragma_schema_version", -1, &stmt,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        state.version = sqlite3_column_int64(stmt, 0);
        state.schema = sqlite3_column_int64(stmt, 1);
        state.opening = m_opening;
    }
    sqlite3_finalize(stmt);
    return state;
}

int Connection::last_write_failure_code() const {
    return m_db ? latest_write_failure() : SQLITE_CANTOPEN;
}

int Connection::last_error_code() const {
    return m_db ? (sqlite3_errcode(m_db) & 0xff) : SQLITE_CANTOPEN;
}

std::string Connection::error() const {
    return m_db ? sqlite3_errmsg(m_db) : m_open_error;
}

} // namespace core::sql
