// The prepared statements of one SQLite connection, kept for reuse: a registry read is a few
// short queries, and preparing them again each time costs more than running them. One thread at
// a time (the owner's lock).
#pragma once

#include <functional>
#include <map>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache() { Clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The statement for `sql` on `db`, ready to bind, or null with *error set when it can't be
    // prepared. *lent points at the cached statement's mark, which the borrower clears when it
    // is done (after resetting it); it is null when that statement was lent already (one nested
    // in a loop over itself) and the caller owns the fresh statement it got.
    sqlite3_stmt* Lend(sqlite3* db, const char* sql, bool** lent, int* error);

    // Finalizes every statement (before the connection closes); none may be lent.
    void Clear();
    // Forgets the statements without finalizing them (their connection is abandoned).
    void Forget() { entries_.clear(); }

private:
    struct Entry {
        sqlite3_stmt* statement = nullptr;
        bool lent = false;
    };
    sqlite3* db_ = nullptr;
    std::map<std::string, Entry, std::less<>> entries_;
};
