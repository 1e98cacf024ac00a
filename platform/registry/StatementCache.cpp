/*
 * Lends prepared statements keyed by their exact SQL text, preparing each on first use and marking
 * it while borrowed. The cache serves one connection at a time.
 */
#include "platform/registry/StatementCache.h"

#include <sqlite3.h>

#include <string_view>

sqlite3_stmt* StatementCache::Lend(sqlite3* db, const char* sql, bool** lent, int* error)
{
    *lent = nullptr;
    // Statements belong to the connection that prepared them, so a different one empties the cache
    // first.
    if (db != db_) {
        Clear();
        db_ = db;
    }
    auto it = entries_.find(std::string_view(sql));
    if (it != entries_.end() && it->second.lent) {  // in use further up: a statement of its own
        sqlite3_stmt* statement = nullptr;
        *error = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (*error == SQLITE_OK) return statement;
        sqlite3_finalize(statement);
        return nullptr;
    }
    if (it == entries_.end()) {
        sqlite3_stmt* statement = nullptr;
        *error = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (*error != SQLITE_OK) {
            sqlite3_finalize(statement);
            return nullptr;
        }
        // Map nodes don't move on later inserts, so the mark's address stays valid while nested
        // statements add entries.
        it = entries_.emplace(sql, Entry{statement, false}).first;
    }
    *error = SQLITE_OK;
    it->second.lent = true;
    *lent = &it->second.lent;
    return it->second.statement;
}

void StatementCache::Clear()
{
    for (auto& [sql, entry] : entries_) sqlite3_finalize(entry.statement);
    entries_.clear();
    db_ = nullptr;
}
