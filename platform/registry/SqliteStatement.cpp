/*
 * Wraps one prepared statement, owned outright or borrowed from a StatementCache, through binding,
 * stepping and column reads. A failed prepare leaves the statement null and keeps its error code,
 * so chained binds do nothing and the failure surfaces at the first Step or Run. Column reads
 * apply to the row that Step last returned as SQLITE_ROW.
 */
#include "platform/registry/SqliteStatement.h"

#include <sqlite3.h>

#include "platform/registry/StatementCache.h"

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql)
{
    prepareError_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    if (prepareError_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteStatement::SqliteStatement(StatementCache& cache, sqlite3* db, const char* sql)
{
    stmt_ = cache.Lend(db, sql, &lent_, &prepareError_);
}

SqliteStatement::~SqliteStatement()
{
    // No mark means this object owns the statement; after a failed prepare it is null, which
    // sqlite3_finalize accepts.
    if (!lent_) {
        sqlite3_finalize(stmt_);
        return;
    }
    // A reset keeps the bindings, so they are cleared separately. The mark is dropped last, once
    // the statement is fit for the next borrower.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    *lent_ = false;
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value)
{
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be passed.
    if (stmt_) sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, const void* data, size_t size)
{
    // A zero-length blob is bound as an empty blob, never as NULL.
    if (stmt_) sqlite3_bind_blob64(stmt_, index, size ? data : "", size, SQLITE_TRANSIENT);
    return *this;
}

int SqliteStatement::Step()
{
    if (!stmt_) return prepareError_ ? prepareError_ : SQLITE_ERROR;
    return sqlite3_step(stmt_);
}

int SqliteStatement::Run()
{
    int rc;
    while ((rc = Step()) == SQLITE_ROW) {}
    return rc;
}

int64_t SqliteStatement::ColumnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string SqliteStatement::ColumnText(int column) const
{
    const auto* text = sqlite3_column_text(stmt_, column);
    // The byte count keeps embedded NULs; SQL NULL reads as an empty string.
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt_, column)))
                : std::string();
}

std::vector<uint8_t> SqliteStatement::ColumnBlob(int column) const
{
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}
