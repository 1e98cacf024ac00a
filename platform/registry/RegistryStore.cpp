/*
 * Keeps a registry hive as a tree of SQLite rows, in which keys point to their parent's id and
 * values to their key's id, both looked up by folded name. The constructor tries a writable
 * connection and then a read-only one; with neither, db_ stays null and the hive looks empty apart
 * from its root. Writing methods refuse a read-only store, open a WriteScope, do their checks
 * inside that transaction and commit last, so an early return rolls everything back. SQLite result
 * codes leave as Win32 codes through ReadError and WriteError.
 */
#include "platform/registry/RegistryStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/registry/RegistryNames.h"
#include "platform/registry/SqliteStatement.h"

namespace {

// How long SQLite keeps retrying when another connection holds a lock, before the call fails with
// SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;

// Runs at each writable open, so every statement has to leave an existing database as it is.
// AUTOINCREMENT stops SQLite from giving a deleted row's id to a new key, which an old handle
// would then reach. The unique indexes allow one row per folded name, and SetValue's ON CONFLICT
// needs the one on vals. The last statement adds the root, whose id must equal kRootKey.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL,"
    " lname TEXT NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS keys_by_parent ON keys(parent, lname);"
    "CREATE TABLE IF NOT EXISTS vals("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL,"
    " lname TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS vals_by_key ON vals(key, lname);"
    "INSERT OR IGNORE INTO keys(id, parent, name, lname) VALUES(1, NULL, '', '');";

// Extended result codes are switched on for writable connections and hold the primary code in
// their low byte, hence the mask: SQLITE_BUSY_SNAPSHOT is 517 (0x205) and is handled as
// SQLITE_BUSY (5).
LONG ReadError(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_NOMEM: return ERROR_OUTOFMEMORY;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ERROR_CANTREAD;
    default: return ERROR_BADDB;
    }
}

// Unlike ReadError, this tells refused access and a full disk apart from a damaged database.
// Lookups that are steps of a write report through it too.
LONG WriteError(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return ERROR_ACCESS_DENIED;
    case SQLITE_FULL: return ERROR_DISK_FULL;
    case SQLITE_NOMEM: return ERROR_OUTOFMEMORY;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ERROR_CANTWRITE;
    default: return ERROR_BADDB;
    }
}

// Creates the missing parents first by calling itself on the shorter path. An empty dir succeeds,
// because a bare file name needs no folder, and the test slash > 0 ends the recursion below "/".
bool MakeFolders(const std::string& dir)
{
    if (dir.empty()) return true;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const auto slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(dir.substr(0, slash))) return false;
    // EEXIST counts as success because another process may have made the folder since the stat
    // above.
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// "file:" URI of a path, percent-encoding what a URI would read otherwise.
std::string FileUri(const std::string& path)
{
    // The bytes are read as unsigned, since a negative char would index before the table. A space
    // (0x20) becomes %20, so "/a b" gives "file:/a%20b".
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c <= 0x20 || c >= 0x7F) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        } else {
            uri += char(c);
        }
    }
    return uri;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Undoes an open write transaction unless committed.
class WriteScope {
public:
    explicit WriteScope(sqlite3* db) : db_(db) {}
    // A failed COMMIT leaves open_ set, so it is rolled back here as well. Statements declared
    // after the scope are destroyed before this runs.
    ~WriteScope()
    {
        if (open_) Exec(db_, "ROLLBACK");
    }
    // IMMEDIATE takes the write lock at once, so what a method reads in the transaction still
    // holds when it writes. A plain BEGIN would ask for the lock only at the first write, where it
    // can fail after the checks are done.
    LONG Begin()
    {
        const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return WriteError(rc);
        open_ = true;
        return ERROR_SUCCESS;
    }
    LONG Commit()
    {
        const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return WriteError(rc);
        open_ = false;
        return ERROR_SUCCESS;
    }

private:
    sqlite3* db_;
    bool open_ = false;
};

}  // namespace

RegistryStore::RegistryStore(const std::string& path, bool writable)
{
    // A failed writable open leaves db_ null and writable_ false, so the read-only attempt starts
    // afresh.
    if (writable && OpenWritable(path)) return;
    OpenReadOnly(path);
}

RegistryStore::~RegistryStore() { Close(); }

void RegistryStore::Close()
{
    // Cached statements belong to the connection and go first; sqlite3_close_v2 puts off the real
    // close while statements are still unfinalized.
    statements_.Clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    writable_ = false;
}

bool RegistryStore::OpenWritable(const std::string& path)
{
    if (!MakeFolders(FolderOf(path))) return false;
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually returns a handle even when the open fails, and that handle must be closed
        // too.
        Close();
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    bool ok = Exec(db_, "PRAGMA foreign_keys=ON") && Exec(db_, "PRAGMA journal_mode=WAL") &&
              Exec(db_, "PRAGMA synchronous=NORMAL");
    if (ok) {
        // The inner block ends the scope before the Close below, so a rollback still has its
        // connection.
        WriteScope scope(db_);
        ok = scope.Begin() == ERROR_SUCCESS && Exec(db_, kSchema) && scope.Commit() == ERROR_SUCCESS;
    }
    if (!ok) {
        Close();
        return false;
    }
    writable_ = true;
    return true;
}

void RegistryStore::OpenReadOnly(const std::string& path)
{
    if (access(path.c_str(), R_OK) != 0) return;  // missing: an empty store
    // A WAL database needs its -shm file; where that can't be made, read it as immutable.
    for (const char* suffix : {"?mode=ro", "?mode=ro&immutable=1"}) {
        // The suffix is added after the encoding so that its "?" still starts the query part.
        const std::string uri = FileUri(path) + suffix;
        if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) ==
            SQLITE_OK) {
            sqlite3_busy_timeout(db_, kBusyTimeoutMs);
            Exec(db_, "PRAGMA foreign_keys=ON");
            // SQLite doesn't read the file until a statement needs it, so a successful open proves
            // little. Finding the root row shows that the file can be read and has the tables;
            // otherwise the next mode is tried, and after the last one the store is empty.
            SqliteStatement probe(db_, "SELECT id FROM keys WHERE id = 1");
            const int rc = probe.Step();
            if (rc == SQLITE_ROW) return;
        }
        Close();
    }
}

LONG RegistryStore::Exists(int64_t key)
{
    // Without a database the root still exists, so an empty hive can be opened and enumerated.
    if (!db_) return key == kRootKey ? ERROR_SUCCESS : ERROR_KEY_DELETED;
    SqliteStatement st(statements_, db_, "SELECT 1 FROM keys WHERE id = ?1");
    const int rc = st.Bind(1, key).Step();
    if (rc == SQLITE_ROW) return ERROR_SUCCESS;
    return rc == SQLITE_DONE ? ERROR_KEY_DELETED : ReadError(rc);
}

// Descends one level per part, and the id found becomes the parent for the next lookup. With no
// parts the result is `from` itself, once it is known to exist. *key is written on success only.
LONG RegistryStore::Find(int64_t from, const std::vector<std::string>& parts, int64_t* key)
{
    if (LONG err = Exists(from)) return err;
    int64_t id = from;
    for (const auto& part : parts) {
        if (!db_) return ERROR_FILE_NOT_FOUND;
        SqliteStatement st(statements_, db_, "SELECT id FROM keys WHERE parent = ?1 AND lname = ?2");
        const int rc = st.Bind(1, id).Bind(2, registry_names::Fold(part)).Step();
        if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
        if (rc != SQLITE_ROW) return ReadError(rc);
        id = st.ColumnInt(0);
    }
    *key = id;
    return ERROR_SUCCESS;
}

// Must run inside the caller's write transaction, since several rows may be inserted. `created`
// tells about the last part alone: for A\B\C with only A present, A resets the flag, B and C set
// it, and the result is true. The outputs are set before the caller commits, so they count only if
// that succeeds.
LONG RegistryStore::CreateIn(int64_t from, const std::vector<std::string>& parts, int64_t* key, bool* created)
{
    if (LONG err = Exists(from)) return err;
    int64_t id = from;
    bool made = false;
    for (const auto& part : parts) {
        const std::string folded = registry_names::Fold(part);
        SqliteStatement find(statements_, db_, "SELECT id FROM keys WHERE parent = ?1 AND lname = ?2");
        int rc = find.Bind(1, id).Bind(2, folded).Step();
        if (rc == SQLITE_ROW) {
            id = find.ColumnInt(0);
            made = false;
            continue;
        }
        if (rc != SQLITE_DONE) return WriteError(rc);
        SqliteStatement insert(statements_, db_, "INSERT INTO keys(parent, name, lname) VALUES(?1, ?2, ?3)");
        rc = insert.Bind(1, id).Bind(2, part).Bind(3, folded).Run();
        if (rc != SQLITE_DONE) return WriteError(rc);
        // The row id is kept per connection, so inserts by other processes don't affect it, but it
        // must be read before the next insert here.
        id = sqlite3_last_insert_rowid(db_);
        made = true;
    }
    *key = id;
    if (created) *created = made;
    return ERROR_SUCCESS;
}

LONG RegistryStore::Create(int64_t from, const std::vector<std::string>& parts, int64_t* key, bool* created)
{
    if (!writable_) return ERROR_ACCESS_DENIED;
    WriteScope scope(db_);
    if (LONG err = scope.Begin()) return err;
    if (LONG err = CreateIn(from, parts, key, created)) return err;
    return scope.Commit();
}

LONG RegistryStore::GetValue(int64_t key, const std::string& name, RegistryValue* value)
{
    // A deleted key is reported as such before the value is looked up, so callers can tell it from
    // a missing value.
    if (LONG err = Exists(key)) return err;
    if (!db_) return ERROR_FILE_NOT_FOUND;
    SqliteStatement st(statements_, db_, "SELECT name, type, data FROM vals WHERE key = ?1 AND lname = ?2");
    const int rc = st.Bind(1, key).Bind(2, registry_names::Fold(name)).Step();
    if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW) return ReadError(rc);
    value->name = st.ColumnText(0);
    value->type = DWORD(st.ColumnInt(1));
    value->data = st.ColumnBlob(2);
    return ERROR_SUCCESS;
}

LONG RegistryStore::SetValue(int64_t from, const std::vector<std::string>& parts, const std::string& name, DWORD type,
                             const uint8_t* data, size_t size)
{
    if (!writable_) return ERROR_ACCESS_DENIED;
    WriteScope scope(db_);
    if (LONG err = scope.Begin()) return err;
    int64_t key = 0;
    // Keys created here are rolled back if writing the value fails.
    if (LONG err = CreateIn(from, parts, &key, nullptr)) return err;
    // An overwritten value keeps its name's case and its place in the enumeration.
    SqliteStatement st(statements_, db_,
                       "INSERT INTO vals(key, name, lname, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                       "ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, data = excluded.data");
    const int rc = st.Bind(1, key)
                       .Bind(2, name)
                       .Bind(3, registry_names::Fold(name))
                       .Bind(4, int64_t(type))
                       .BindBlob(5, data, size)
                       .Run();
    if (rc != SQLITE_DONE) return WriteError(rc);
    return scope.Commit();
}

LONG RegistryStore::DeleteValue(int64_t key, const std::string& name)
{
    if (!writable_) return ERROR_ACCESS_DENIED;
    WriteScope scope(db_);
    if (LONG err = scope.Begin()) return err;
    // Checked under the write lock, so no other connection can remove the key between this test
    // and the delete.
    if (LONG err = Exists(key)) return err;
    SqliteStatement st(statements_, db_, "DELETE FROM vals WHERE key = ?1 AND lname = ?2");
    const int rc = st.Bind(1, key).Bind(2, registry_names::Fold(name)).Run();
    if (rc != SQLITE_DONE) return WriteError(rc);
    // The count is that of the DELETE just run; zero means that no value had this name.
    if (sqlite3_changes(db_) == 0) return ERROR_FILE_NOT_FOUND;
    return scope.Commit();
}

LONG RegistryStore::Subkeys(int64_t key, std::vector<std::string>* names)
{
    names->clear();
    if (LONG err = Exists(key)) return err;
    if (!db_) return ERROR_SUCCESS;
    // Sorting by the folded name gives callers that enumerate by index the same order on each call
    // while the keys stay unchanged.
    SqliteStatement st(statements_, db_, "SELECT name FROM keys WHERE parent = ?1 ORDER BY lname, id");
    st.Bind(1, key);
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) names->push_back(st.ColumnText(0));
    return rc == SQLITE_DONE ? ERROR_SUCCESS : ReadError(rc);
}

LONG RegistryStore::Values(int64_t key, std::vector<RegistryValue>* values)
{
    values->clear();
    if (LONG err = Exists(key)) return err;
    if (!db_) return ERROR_SUCCESS;
    // An overwrite updates the row in place and keeps its id, so the value keeps its position.
    SqliteStatement st(statements_, db_, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id");
    st.Bind(1, key);
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        values->push_back(RegistryValue{st.ColumnText(0), DWORD(st.ColumnInt(1)), st.ColumnBlob(2)});
    }
    return rc == SQLITE_DONE ? ERROR_SUCCESS : ReadError(rc);
}

LONG RegistryStore::DeleteKey(int64_t key, bool tree)
{
    if (!writable_ || key == kRootKey) return ERROR_ACCESS_DENIED;
    WriteScope scope(db_);
    if (LONG err = scope.Begin()) return err;
    if (LONG err = Exists(key)) return err;
    if (!tree) {
        // The check shares the transaction with the delete, so another process can't add a subkey
        // in between and lose it to the cascade.
        SqliteStatement children(statements_, db_, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
        const int rc = children.Bind(1, key).Step();
        if (rc == SQLITE_ROW) return ERROR_ACCESS_DENIED;
        if (rc != SQLITE_DONE) return WriteError(rc);
    }
    SqliteStatement st(statements_, db_, "DELETE FROM keys WHERE id = ?1");  // subkeys and values follow by cascade
    const int rc = st.Bind(1, key).Run();
    if (rc != SQLITE_DONE) return WriteError(rc);
    return scope.Commit();
}

LONG RegistryStore::DeleteContents(int64_t key)
{
    if (!writable_) return ERROR_ACCESS_DENIED;
    WriteScope scope(db_);
    if (LONG err = scope.Begin()) return err;
    if (LONG err = Exists(key)) return err;
    SqliteStatement values(statements_, db_, "DELETE FROM vals WHERE key = ?1");
    int rc = values.Bind(1, key).Run();
    if (rc != SQLITE_DONE) return WriteError(rc);
    // Deleting the direct subkeys is enough, as deeper levels follow by cascade. Both deletes
    // share one transaction, so other connections see either all of the contents or none.
    SqliteStatement keys(statements_, db_, "DELETE FROM keys WHERE parent = ?1");
    rc = keys.Bind(1, key).Run();
    if (rc != SQLITE_DONE) return WriteError(rc);
    return scope.Commit();
}
