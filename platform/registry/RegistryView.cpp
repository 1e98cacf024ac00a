/*
 * Serves the registry API on top of two stores, the user's and the machine's. A typical call
 * checks its arguments, takes mutex_, lets EnsureOpen provide the stores, turns the HKEY into a
 * Handle and works on that handle's store. Handles under HKEY_CLASSES_ROOT hold a path instead of
 * a row id, which is resolved in both stores on each call: reads merge the two with the user's
 * entries first, and changes go to the user's store. Lookup, OpenLocked, ReadValue and the List
 * methods take no lock and rely on their caller holding it.
 */
#include "platform/registry/RegistryView.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "platform/registry/RegistryNames.h"

namespace {

// Lookup compares handles with these three values before it searches handles_, and CloseKey leaves
// them open. Ids from AddHandle must not run into them.
constexpr uintptr_t kClassesRoot = 0x80000000;
constexpr uintptr_t kCurrentUser = 0x80000001;
constexpr uintptr_t kLocalMachine = 0x80000002;
// Asking for one of these rights makes OpenLocked refuse a store that can't be written.
constexpr REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE;
constexpr size_t kMaxKeyNameChars = 255;
constexpr size_t kFileTimeSize = 8;

// Where the classes live in each store: HKEY_CLASSES_ROOT\X stands for Software\Classes\X in both.
const std::vector<std::string> kClassesPath = {"Software", "Classes"};

std::vector<std::string> Concat(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<std::string> out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

bool ValidKeyParts(const std::vector<std::string>& parts)
{
    for (const auto& part : parts) {
        size_t chars = 0;
        // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx), so a two-byte letter
        // counts once against the limit.
        for (unsigned char c : part) chars += (c & 0xC0) != 0x80;
        if (chars > kMaxKeyNameChars) return false;
    }
    return true;
}

// A null name selects the key's default value, which is stored under the empty name.
std::string NameOf(const char* name) { return name ? std::string(name) : std::string(); }

// A relative XDG_CONFIG_HOME is ignored, because it would tie the store to the current directory.
// After that come HOME, the password database and, for a user without an entry there, /tmp.
std::string ConfigHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config";
}

// The machine store is written only by those allowed to write its file and its folder.
bool MachineStoreWritable(const std::string& folder, const std::string& path)
{
    struct stat st;
    // The folder must be writable as well, because SQLite creates its -wal and -shm files beside
    // the database.
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(folder.c_str(), W_OK) != 0) return false;
    // A missing file passes, since the store will create it.
    return access(path.c_str(), F_OK) != 0 || access(path.c_str(), W_OK) == 0;
}

// ExpandEnvironmentStrings: %NAME% becomes the variable's value; unknown names stay as written.
std::string ExpandEnvironment(const std::string& text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('%', i);
        if (open == std::string::npos) break;
        const size_t close = text.find('%', open + 1);
        if (close == std::string::npos) break;
        out.append(text, i, open - i);
        const std::string name = text.substr(open + 1, close - open - 1);
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value) {
            out += value;
            i = close + 1;
        } else {
            out.append(text, open, close - open);
            // The closing percent sign isn't consumed, as it may open the next name. With NOPE
            // unset and HOME=/u, "%NOPE%HOME%" gives "%NOPE/u".
            i = close;
        }
    }
    // Copies what is left after the last pair, including a single percent sign without a partner.
    out.append(text, i, std::string::npos);
    return out;
}

// Hands a value's type and data to a RegQueryValueEx-like caller: ERROR_MORE_DATA with the size
// needed when `data` is too small; with no `size`, the type only.
LONG CopyValueOut(const RegistryValue& value, DWORD* type, void* data, DWORD* size)
{
    // The type is delivered even if the data turns out not to fit.
    if (type) *type = value.type;
    if (!size) return ERROR_SUCCESS;
    const auto needed = DWORD(value.data.size());
    // With null data the call only asks for the size and succeeds. For a 6-byte value and *size =
    // 4, the caller gets 6 and ERROR_MORE_DATA, and the buffer stays untouched.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data && needed) std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

DWORD TypeFlag(DWORD type)
{
    switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    // An unlisted type matches no flag, so such a value gets through only when the caller allows
    // RRF_RT_ANY.
    default: return 0;
    }
}

// Whether RegGetValue's type restriction lets the value through.
LONG CheckType(DWORD flags, DWORD type, size_t size)
{
    const DWORD allowed = flags & RRF_RT_ANY;
    if (allowed == RRF_RT_ANY) return ERROR_SUCCESS;
    if (!(TypeFlag(type) & allowed)) return ERROR_UNSUPPORTED_TYPE;
    // RRF_RT_DWORD and RRF_RT_QWORD each combine the binary flag with a number flag, so the whole
    // mask must be present; a plain AND would also be true for binary alone.
    const bool sized = (allowed & RRF_RT_DWORD) == RRF_RT_DWORD || (allowed & RRF_RT_QWORD) == RRF_RT_QWORD;
    // The width counts only if nothing beyond these two masks is allowed. Under RRF_RT_DWORD a
    // 4-byte binary value passes and a 3-byte one is a mismatch; once REG_SZ is allowed too,
    // binary data of any length passes.
    if (type == REG_BINARY && sized && !(allowed & ~(RRF_RT_DWORD | RRF_RT_QWORD))) {
        // RRF_RT_DWORD and RRF_RT_QWORD take a binary value only of their width.
        const bool dword = (allowed & RRF_RT_DWORD) == RRF_RT_DWORD && size == 4;
        const bool qword = (allowed & RRF_RT_QWORD) == RRF_RT_QWORD && size == 8;
        if (!dword && !qword) return ERROR_DATATYPE_MISMATCH;
    }
    return ERROR_SUCCESS;
}

// Adds only the zero bytes that are missing: a string needs one at the end, a multi-string two.
// Empty REG_MULTI_SZ data becomes two zeros, and other types stay as they are.
void Terminate(DWORD type, std::vector<uint8_t>& data)
{
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        if (data.empty() || data.back() != 0) data.push_back(0);
    } else if (type == REG_MULTI_SZ) {
        while (data.size() < 2 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0) data.push_back(0);
    }
}

}  // namespace

RegistryView& RegistryView::Instance()
{
    static RegistryView* view = new RegistryView();  // never destroyed: usable from exit handlers
    return *view;
}

void RegistryView::DropStores()
{
    if (openedBy_ != getpid()) {
        // Connections inherited through fork belong to the parent: leave them alone.
        if (user_) user_->Abandon();
        if (machine_) machine_->Abandon();
    }
    // An abandoned store has a null db_, so its destructor closes nothing; that is why Abandon has
    // to come before these resets.
    user_.reset();
    machine_.reset();
}

void RegistryView::EnsureOpen()
{
    // The process id is compared on each call, so the first one in a forked child opens
    // connections of its own. Entries in handles_ stay usable there, since they hold ids and paths
    // and no connection.
    if (user_ && openedBy_ == getpid()) return;
    DropStores();
    std::string userPath, machinePath;
    bool machineWritable = true;
    const char* dir = std::getenv("TERNSUITE_REGISTRY_DIR");
    if (dir && *dir) {
        userPath = std::string(dir) + "/user.db";
        machinePath = std::string(dir) + "/machine.db";
    } else {
        userPath = ConfigHome() + "/ternsuite/user.db";
        machinePath = "/etc/ternsuite/machine.db";
        machineWritable = MachineStoreWritable("/etc/ternsuite", machinePath);
    }
    // Applies with the directory override as well, where no permissions are checked beforehand and
    // the store itself falls back to read-only if it can't open the file for writing.
    if (machineReadOnly_) machineWritable = false;
    user_ = std::make_unique<RegistryStore>(userPath, true);
    machine_ = std::make_unique<RegistryStore>(machinePath, machineWritable);
    openedBy_ = getpid();
}

// Makes every handle given out so far invalid, except the predefined ones. The stores aren't
// reopened here: the next call that runs EnsureOpen does so and applies the new flag.
void RegistryView::Reset(bool machineStoreReadOnly)
{
    std::lock_guard lock(mutex_);
    DropStores();
    handles_.clear();
    machineReadOnly_ = machineStoreReadOnly;
}

// Needs EnsureOpen to have run under the same lock. Hive::Classes would end up at the user's
// store, so callers deal with that hive before they get here.
RegistryStore& RegistryView::Store(Hive hive) { return hive == Hive::Machine ? *machine_ : *user_; }

// Copies the entry out, so the caller's Handle doesn't depend on the map. The predefined keys have
// no entry and are built on the spot with full access.
LONG RegistryView::Lookup(HKEY key, Handle* handle)
{
    const auto id = reinterpret_cast<uintptr_t>(key);
    switch (id) {
    case kClassesRoot: *handle = Handle{Hive::Classes, 0, {}, KEY_ALL_ACCESS, true}; return ERROR_SUCCESS;
    case kCurrentUser:
        *handle = Handle{Hive::User, RegistryStore::kRootKey, {}, KEY_ALL_ACCESS, true};
        return ERROR_SUCCESS;
    case kLocalMachine:
        *handle = Handle{Hive::Machine, RegistryStore::kRootKey, {}, KEY_ALL_ACCESS, true};
        return ERROR_SUCCESS;
    default: break;
    }
    const auto it = handles_.find(id);
    if (it == handles_.end()) return ERROR_INVALID_HANDLE;
    *handle = it->second;
    return ERROR_SUCCESS;
}

// Any overlap with `access` is enough, so callers pass a single right; a combination would be
// granted when only one of its rights is held.
LONG RegistryView::LookupFor(HKEY key, REGSAM access, Handle* handle)
{
    if (LONG err = Lookup(key, handle)) return err;
    return handle->access & access ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

HKEY RegistryView::AddHandle(const Handle& handle)
{
    // Numbers aren't given out twice, so a closed handle fails the lookup and can't reach a key
    // opened later.
    const uintptr_t id = nextHandle_;
    nextHandle_ += 4;
    handles_[id] = handle;
    return reinterpret_cast<HKEY>(id);
}

// Id 0 stands for a store that lacks the key; real ids start at 1. Any failure of Find counts as
// missing here, a read error included.
RegistryView::ClassesKeys RegistryView::ResolveClasses(const std::vector<std::string>& path)
{
    const auto full = Concat(kClassesPath, path);
    ClassesKeys keys;
    int64_t id = 0;
    if (user_->Find(RegistryStore::kRootKey, full, &id) == ERROR_SUCCESS) keys.user = id;
    if (machine_->Find(RegistryStore::kRootKey, full, &id) == ERROR_SUCCESS) keys.machine = id;
    return keys;
}

LONG RegistryView::CheckClassesHandle(const Handle& handle, ClassesKeys* keys)
{
    *keys = ResolveClasses(handle.path);
    // The classes root is valid even if neither store has Software\Classes yet. Other handles stay
    // valid as long as one store still has their path.
    return !handle.root && keys->Missing() ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

// Fills a Handle without registering it, so GetValue can use it for one read with nothing to close
// afterwards. An empty subKey gives the base key again with the new access rights.
LONG RegistryView::OpenLocked(HKEY key, const char* subKey, REGSAM sam, Handle* result)
{
    Handle base;
    if (LONG err = Lookup(key, &base)) return err;
    const auto parts = registry_names::SplitPath(subKey);
    if (base.hive == Hive::Classes) {
        ClassesKeys keys;
        if (LONG err = CheckClassesHandle(base, &keys)) return err;
        Handle handle{Hive::Classes, 0, Concat(base.path, parts), sam, base.root && parts.empty()};
        // One store having the path is enough. Whether the user's store can be written isn't
        // tested here; a later write reports that.
        if (!parts.empty() && ResolveClasses(handle.path).Missing()) return ERROR_FILE_NOT_FOUND;
        *result = handle;
        return ERROR_SUCCESS;
    }
    RegistryStore& store = Store(base.hive);
    int64_t id = 0;
    if (LONG err = store.Find(base.key, parts, &id)) return err;
    // Tested after the search, so a missing key is reported as not found even when the store is
    // read-only.
    if ((sam & kWriteAccess) && !store.Writable()) return ERROR_ACCESS_DENIED;
    *result = Handle{base.hive, id, {}, sam, false};
    return ERROR_SUCCESS;
}

LONG RegistryView::OpenKey(HKEY key, const char* subKey, REGSAM sam, PHKEY result)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    EnsureOpen();
    Handle handle;
    if (LONG err = OpenLocked(key, subKey, sam, &handle)) return err;
    *result = AddHandle(handle);
    return ERROR_SUCCESS;
}

LONG RegistryView::CreateKey(HKEY key, const char* subKey, REGSAM sam, PHKEY result, DWORD* disposition)
{
    if (!result || !subKey) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    EnsureOpen();
    Handle base;
    if (LONG err = Lookup(key, &base)) return err;
    if (!(base.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    const auto parts = registry_names::SplitPath(subKey);
    // The length limit is applied only when creating; a longer name passed to OpenKey is looked up
    // like any other.
    if (!ValidKeyParts(parts)) return ERROR_INVALID_PARAMETER;
    Handle handle;
    bool created = false;
    int64_t id = 0;
    if (base.hive == Hive::Classes) {
        ClassesKeys keys;
        if (LONG err = CheckClassesHandle(base, &keys)) return err;
        handle = Handle{Hive::Classes, 0, Concat(base.path, parts), sam, base.root && parts.empty()};
        // Must be read before Create, which reports on the user's store alone. If only the machine
        // has the key, Create adds a user copy and says it is new, but the merged view had it
        // already, so the caller is told REG_OPENED_EXISTING_KEY.
        const bool existed = !ResolveClasses(handle.path).Missing();
        if (LONG err = user_->Create(RegistryStore::kRootKey, Concat(kClassesPath, handle.path), &id, &created)) {
            return err;
        }
        created = !existed;
    } else {
        RegistryStore& store = Store(base.hive);
        if (!store.Writable()) return ERROR_ACCESS_DENIED;
        if (LONG err = store.Create(base.key, parts, &id, &created)) return err;
        handle = Handle{base.hive, id, {}, sam, false};
    }
    *result = AddHandle(handle);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegistryView::CloseKey(HKEY key)
{
    std::lock_guard lock(mutex_);
    const auto id = reinterpret_cast<uintptr_t>(key);
    // Predefined keys can be closed any number of times and go on working.
    if (id == kClassesRoot || id == kCurrentUser || id == kLocalMachine) return ERROR_SUCCESS;
    return handles_.erase(id) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegistryView::ReadValue(const Handle& handle, const std::string& name, RegistryValue* value)
{
    if (handle.hive != Hive::Classes) return Store(handle.hive).GetValue(handle.key, name, value);
    ClassesKeys keys;
    if (LONG err = CheckClassesHandle(handle, &keys)) return err;
    for (auto [store, key] : {std::pair{user_.get(), keys.user}, std::pair{machine_.get(), keys.machine}}) {
        if (!key) continue;
        const LONG err = store->GetValue(key, name, value);
        // The machine's value is tried only if the user's store lacks the value, or the key has
        // gone since it was resolved. Other errors end the search, so a failed read isn't hidden
        // behind the machine's value.
        if (err != ERROR_FILE_NOT_FOUND && err != ERROR_KEY_DELETED) return err;
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG RegistryView::QueryValue(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size)
{
    if (data && !size) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    EnsureOpen();
    Handle handle;
    if (LONG err = LookupFor(key, KEY_QUERY_VALUE, &handle)) return err;
    RegistryValue value;
    if (LONG err = ReadValue(handle, NameOf(name), &value)) return err;
    // The bytes go out as stored; expansion and added terminators are left to GetValue.
    return CopyValueOut(value, type, data, size);
}

LONG RegistryView::SetValue(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size)
{
    if (size && !data) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    EnsureOpen();
    Handle handle;
    if (LONG err = LookupFor(key, KEY_SET_VALUE, &handle)) return err;
    if (handle.hive == Hive::Classes) {
        ClassesKeys keys;
        if (LONG err = CheckClassesHandle(handle, &keys)) return err;
        // The key may exist only in the machine's store, so its path is passed along and created
        // in the user's store in the same transaction. The new value then hides a machine value of
        // the same name.
        return user_->SetValue(RegistryStore::kRootKey, Concat(kClassesPath, handle.path), NameOf(name), type, data,
                               size);
    }
    // The empty path makes the store write to the key itself.
    return Store(handle.hive).SetValue(handle.key, {}, NameOf(name), type, data, size);
}

LONG RegistryView::GetValue(HKEY key, const char* subKey, const char* name, DWORD flags, DWORD* type, void* data,
                            DWORD* size)
{
    if ((data && !size) || !(flags & RRF_RT_ANY)) return ERROR_INVALID_PARAMETER;
    // An unexpanded REG_EXPAND_SZ can only be asked for with RRF_NOEXPAND.
    if ((flags & RRF_RT_ANY) != RRF_RT_ANY && (flags & RRF_RT_REG_EXPAND_SZ) && !(flags & RRF_NOEXPAND)) {
        return ERROR_INVALID_PARAMETER;
    }
    // Kept because CopyValueOut overwrites *size with the size needed, while zeroing on failure
    // must stay within the caller's buffer.
    const DWORD given = size ? *size : 0;
    // The lambda brings its failures to one place, so the zeroing below covers them, and it
    // releases the lock on return. The argument errors above return before that and leave the
    // buffer alone.
    const LONG err = [&]() -> LONG {
        std::lock_guard lock(mutex_);
        EnsureOpen();
        Handle handle;
        if (subKey && *subKey) {
            if (LONG e = OpenLocked(key, subKey, KEY_QUERY_VALUE, &handle)) return e;
        } else {
            if (LONG e = LookupFor(key, KEY_QUERY_VALUE, &handle)) return e;
        }
        RegistryValue value;
        if (LONG e = ReadValue(handle, NameOf(name), &value)) return e;
        if (value.type == REG_EXPAND_SZ && !(flags & RRF_NOEXPAND)) {
            // The text ends at the first zero byte, or with the data if there is none.
            const std::string text(value.data.begin(), std::find(value.data.begin(), value.data.end(), uint8_t(0)));
            const std::string expanded = ExpandEnvironment(text);
            value.data.assign(expanded.begin(), expanded.end());
            // Changed before CheckType runs, so a caller that allows only REG_SZ accepts the
            // expanded text.
            value.type = REG_SZ;
        }
        if (LONG e = CheckType(flags, value.type, value.data.size())) return e;
        // Runs before the copy so that the reported size includes the terminator: "abc" stored
        // without one needs 4 bytes.
        Terminate(value.type, value.data);
        return CopyValueOut(value, type, data, size);
    }();
    if (err != ERROR_SUCCESS && (flags & RRF_ZEROONFAILURE) && data && given) std::memset(data, 0, given);
    return err;
}

LONG RegistryView::DeleteValue(HKEY key, const char* name)
{
    std::lock_guard lock(mutex_);
    EnsureOpen();
    Handle handle;
    if (LONG err = LookupFor(key, KEY_SET_VALUE, &handle)) return err;
    if (handle.hive == Hive::Classes) {
        ClassesKeys keys;
        if (LONG err = CheckClassesHandle(handle, &keys)) return err;
        // Only the user's value is removed; a machine value of the same name then shows through.
        // One that exists only in the machine's store is reported as not found.
        return keys.user ? user_->DeleteValue(keys.user, NameOf(name)) : ERROR_FILE_NOT_FOUND;
    }
    return Store(handle.hive).DeleteValue(handle.key, NameOf(name));
}

LONG RegistryView::DeleteKey(HKEY key, const char* subKey)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    EnsureOpen();
    Handle handle;
    if (LONG err = Lookup(key, &handle)) return err;
    const auto parts = registry_names::SplitPath(subKey);
    if (handle.hive == Hive::Classes) {
        ClassesKeys keys;
        if (LONG err = CheckClassesHandle(handle, &keys)) return err;
        const auto path = Concat(handle.path, parts);
        // An empty path means the classes root itself, which can't be deleted. In the other hives
        // an empty subKey deletes the handle's own key, and the store refuses its root.
        if (path.empty()) return ERROR_ACCESS_DENIED;
        keys = ResolveClasses(path);
        // Subkeys are checked in the user's store alone, so ones that only the machine has don't
        // block the deletion.
        return keys.user ? user_->DeleteKey(keys.user, false) : ERROR_FILE_NOT_FOUND;
    }
    RegistryStore& store = Store(handle.hive);
    if (!store.Writable()) return ERROR_ACCESS_DENIED;
    int64_t id = 0;
    if (LONG err = store.Find(handle.key, parts, &id)) return err;
    return store.DeleteKey(id, false);
}

// An empty or null subKey empties the key and keeps it, while a named subkey is removed with
// everything below it. Under the classes root this reaches only the user's entries.
LONG RegistryView::DeleteTree(HKEY key, const char* subKey)
{
    std::lock_guard lock(mutex_);
    EnsureOpen();
    Handle handle;
    if (LONG err = Lookup(key, &handle)) return err;
    const auto parts = registry_names::SplitPath(subKey);
    if (handle.hive == Hive::Classes) {
        ClassesKeys keys;
        if (LONG err = CheckClassesHandle(handle, &keys)) return err;
        // With nothing in the user's store there is nothing to empty, so this succeeds, whereas a
        // named subkey missing there is an error.
        if (parts.empty()) return keys.user ? user_->DeleteContents(keys.user) : ERROR_SUCCESS;
        keys = ResolveClasses(Concat(handle.path, parts));
        return keys.user ? user_->DeleteKey(keys.user, true) : ERROR_FILE_NOT_FOUND;
    }
    RegistryStore& store = Store(handle.hive);
    if (!store.Writable()) return ERROR_ACCESS_DENIED;
    if (parts.empty()) return store.DeleteContents(handle.key);
    int64_t id = 0;
    if (LONG err = store.Find(handle.key, parts, &id)) return err;
    return store.DeleteKey(id, true);
}

LONG RegistryView::ListSubkeys(const Handle& handle, std::vector<std::string>* names)
{
    if (handle.hive != Hive::Classes) return Store(handle.hive).Subkeys(handle.key, names);
    ClassesKeys keys;
    if (LONG err = CheckClassesHandle(handle, &keys)) return err;
    // The map sorts by folded name, which matches the stores' own order, and emplace keeps the
    // first entry, so a name present in both appears once in the user's spelling.
    std::map<std::string, std::string> merged;  // folded name -> name, the user's spelling first
    std::vector<std::string> part;
    for (auto [store, key] : {std::pair{user_.get(), keys.user}, std::pair{machine_.get(), keys.machine}}) {
        // A store that fails to list is skipped, and the other one's keys are still returned.
        if (!key || store->Subkeys(key, &part) != ERROR_SUCCESS) continue;
        for (const auto& name : part) merged.emplace(registry_names::Fold(name), name);
    }
    names->clear();
    for (auto& [folded, name] : merged) names->push_back(name);
    return ERROR_SUCCESS;
}

LONG RegistryView::ListValues(const Handle& handle, std::vector<RegistryValue>* values)
{
    if (handle.hive != Hive::Classes) return Store(handle.hive).Values(handle.key, values);
    ClassesKeys keys;
    if (LONG err = CheckClassesHandle(handle, &keys)) return err;
    values->clear();
    std::set<std::string> seen;
    std::vector<RegistryValue> part;
    for (auto [store, key] : {std::pair{user_.get(), keys.user}, std::pair{machine_.get(), keys.machine}}) {
        if (!key || store->Values(key, &part) != ERROR_SUCCESS) continue;
        for (auto& value : part) {
            // The user's values come first in their own order, followed by the machine's values
            // whose folded names haven't been seen.
            if (seen.insert(registry_names::Fold(value.name)).second) values->push_back(std::move(value));
        }
    }
    return ERROR_SUCCESS;
}

LONG RegistryView::EnumKey(HKEY key, DWORD index, char* name, DWORD* nameSize, char* className, DWORD* classSize,
                           void* lastWriteTime)
{
    if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    EnsureOpen();
    Handle handle;
    if (LONG err = LookupFor(key, KEY_ENUMERATE_SUB_KEYS, &handle)) return err;
    std::vector<std::string> names;
    // The list is read anew on each call, so an index refers to the present state. Deleting subkey
    // 0 moves the next one to index 0, and a caller that deletes while counting upwards skips
    // entries.
    if (LONG err = ListSubkeys(handle, &names)) return err;
    if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& found = names[index];
    // On input *nameSize must have room for the terminator, but on output it leaves the terminator
    // out: "Run" needs 4 and returns 3. If the name doesn't fit, *nameSize isn't changed.
    if (found.size() + 1 > *nameSize) return ERROR_MORE_DATA;
    std::memcpy(name, found.c_str(), found.size() + 1);
    *nameSize = DWORD(found.size());
    if (className && classSize && *classSize) className[0] = '\0';
    if (classSize) *classSize = 0;
    // No write times are kept, so the caller's 8-byte FILETIME is set to zero.
    if (lastWriteTime) std::memset(lastWriteTime, 0, kFileTimeSize);
    return ERROR_SUCCESS;
}

LONG RegistryView::EnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* type, BYTE* data, DWORD* size)
{
    if (!name || !nameSize || (data && !size)) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    EnsureOpen();
    Handle handle;
    if (LONG err = LookupFor(key, KEY_QUERY_VALUE, &handle)) return err;
    std::vector<RegistryValue> values;
    if (LONG err = ListValues(handle, &values)) return err;
    if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
    const RegistryValue& found = values[index];
    if (found.name.size() + 1 > *nameSize) return ERROR_MORE_DATA;
    std::memcpy(name, found.name.c_str(), found.name.size() + 1);
    *nameSize = DWORD(found.name.size());
    // The name is already written by now, so ERROR_MORE_DATA from here concerns the data, and
    // *size holds what it needs. When the name was too short, *size is left unchanged.
    return CopyValueOut(found, type, data, size);
}

LONG RegistryView::QueryInfoKey(HKEY key, char* className, DWORD* classSize, DWORD* subKeys, DWORD* maxSubKeyLen,
                                DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen,
                                void* securityDescriptorSize, void* lastWriteTime)
{
    std::lock_guard lock(mutex_);
    EnsureOpen();
    Handle handle;
    if (LONG err = LookupFor(key, KEY_QUERY_VALUE, &handle)) return err;
    std::vector<std::string> names;
    std::vector<RegistryValue> list;
    if (LONG err = ListSubkeys(handle, &names)) return err;
    if (LONG err = ListValues(handle, &list)) return err;
    size_t longestKey = 0, longestName = 0, largestData = 0;
    // Lengths are in bytes and exclude the terminator, so a caller sizing a name buffer from them
    // adds one.
    for (const auto& name : names) longestKey = std::max(longestKey, name.size());
    for (const auto& value : list) {
        longestName = std::max(longestName, value.name.size());
        largestData = std::max(largestData, value.data.size());
    }
    // Keys have no class here, so the text is empty and its lengths are zero; the same goes for
    // the security descriptor's size below.
    if (className && classSize && *classSize) className[0] = '\0';
    if (classSize) *classSize = 0;
    if (subKeys) *subKeys = DWORD(names.size());
    if (maxSubKeyLen) *maxSubKeyLen = DWORD(longestKey);
    if (maxClassLen) *maxClassLen = 0;
    if (values) *values = DWORD(list.size());
    if (maxValueNameLen) *maxValueNameLen = DWORD(longestName);
    if (maxValueLen) *maxValueLen = DWORD(largestData);
    if (securityDescriptorSize) *static_cast<DWORD*>(securityDescriptorSize) = 0;
    if (lastWriteTime) std::memset(lastWriteTime, 0, kFileTimeSize);
    return ERROR_SUCCESS;
}
