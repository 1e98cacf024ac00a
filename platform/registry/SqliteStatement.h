// A prepared SQLite statement with bound parameters; reset on every Run/Step cycle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class StatementCache;

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    // Borrows the statement from the connection's cache; it goes back, reset, at destruction.
    SqliteStatement(StatementCache& cache, sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    int PrepareError() const { return prepareError_; }

    // Parameters are numbered from 1.
    SqliteStatement& Bind(int index, int64_t value);
    SqliteStatement& Bind(int index, const std::string& text);
    SqliteStatement& BindBlob(int index, const void* data, size_t size);

    // Steps once: SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    // Steps to the end (for statements without rows): SQLITE_DONE or an error code.
    int Run();

    int64_t ColumnInt(int column) const;
    std::string ColumnText(int column) const;
    std::vector<uint8_t> ColumnBlob(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool* lent_ = nullptr;  // the cache's mark of a borrowed statement
    int prepareError_ = 0;
};
