/*
 * Carries out registry operations as SQL on a hive's database. A path is split into names and
 * followed from the root key, one row lookup per level, to a row id; the RegistryKey keeps that id
 * rather than the path. Later calls on the key each run their own transaction and first make sure
 * the row is still there, as another process may have deleted it in between. Names are compared in
 * folded form and reported as they were first written.
 */
#include "platform/registry/RegistryKey.h"

#include "platform/SystemError.h"
#include "platform/registry/RegistryStore.h"

namespace platform {

namespace {

using Statement = RegistryDatabase::Statement;
using Transaction = RegistryDatabase::Transaction;

// Folds ASCII letters only, byte by byte, so other UTF-8 characters differ by case. The result is
// stored in the database: changing the rule would make existing names unreachable.
std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

void RequireSize(std::string_view bytes, size_t limit) {
    if (bytes.size() > limit) {
        throw SystemError(kErrorInvalidParameter);
    }
}

// Accepts one trailing backslash: "A\B\" gives A and B. An empty path gives no names and so means
// the hive's top key. A leading or doubled backslash makes an empty name, which is refused. The
// views point into `path`.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> names;
    if (!path.empty() && path.back() == '\\') {
        path.remove_suffix(1);
    }
    if (path.empty()) {
        return names;
    }
    for (;;) {
        const size_t backslash = path.find('\\');
        const std::string_view name = path.substr(0, backslash);
        // The depth is tested before the name is added, so exactly kMaxDepth names still pass.
        if (name.empty() || name.size() > RegistryKey::kMaxKeyNameBytes ||
            names.size() == RegistryKey::kMaxDepth) {
            throw SystemError(kErrorInvalidParameter);
        }
        names.push_back(name);
        if (backslash == std::string_view::npos) {
            return names;
        }
        path.remove_prefix(backslash + 1);
    }
}

// The id of the named child, or 0 when there is none.
int64_t FindChild(RegistryDatabase& database, int64_t parent, std::string_view name) {
    const std::string folded = Folded(name);
    Statement find(database, "SELECT id FROM reg_keys WHERE parent = ?1 AND folded = ?2");
    find.Bind(1, parent).Bind(2, folded);
    // 0 can mean "none" because row ids start at 1, the root key's.
    return find.Step() ? find.Integer(0) : 0;
}

int64_t FindKey(RegistryDatabase& database, std::string_view subKey) {
    int64_t id = RegistryDatabase::kRootKey;
    for (std::string_view name : SplitPath(subKey)) {
        id = FindChild(database, id, name);
        if (id == 0) {
            throw SystemError(kErrorFileNotFound);
        }
    }
    return id;
}

int64_t InsertKey(RegistryDatabase& database, int64_t parent, std::string_view name,
                  std::string_view className) {
    const std::string folded = Folded(name);
    Statement insert(database,
                     "INSERT INTO reg_keys(parent, name, folded, class) VALUES(?1, ?2, ?3, ?4)"
                     " RETURNING id");
    insert.Bind(1, parent).Bind(2, name).Bind(3, folded).Bind(4, className);
    // RETURNING makes the insert yield one row, the new id. A failed insert throws in Step, so a
    // row is present when the id is read.
    insert.Step();
    return insert.Integer(0);
}

// False when the key has no such value. The statement must be done before a commit.
bool DeleteValueRow(RegistryDatabase& database, int64_t key, std::string_view folded) {
    Statement remove(database, "DELETE FROM reg_values WHERE key = ?1 AND folded = ?2 RETURNING 1");
    remove.Bind(1, key).Bind(2, folded);
    // The row comes back only if something was deleted; returning from here resets the statement,
    // which leaves the caller free to commit.
    return remove.Step();
}

}  // namespace

std::string RegistryDwordData(uint32_t value) {
    std::string data(4, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        // Lowest byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
        data[i] = static_cast<char>(value >> (8 * i) & 0xFF);
    }
    return data;
}

RegistryKey RegistryKey::Open(RegistryHive hive, std::string_view subKey, bool readOnly) {
    return Open(RegistryStore::Database(hive), subKey, readOnly);
}

RegistryKey RegistryKey::Open(RegistryDatabase& database, std::string_view subKey, bool readOnly) {
    Transaction transaction(database, false);
    // Throws when a level is missing, and the transaction is then rolled back by its destructor.
    const int64_t id = FindKey(database, subKey);
    transaction.Commit();
    return RegistryKey(database, id, readOnly);
}

RegistryKey RegistryKey::Create(RegistryHive hive, std::string_view subKey,
                                std::string_view className, bool& created) {
    return Create(RegistryStore::Database(hive), subKey, className, created);
}

RegistryKey RegistryKey::Create(RegistryDatabase& database, std::string_view subKey,
                                std::string_view className, bool& created) {
    RequireSize(className, kMaxClassBytes);
    const std::vector<std::string_view> names = SplitPath(subKey);
    // One write transaction covers the lookups and the inserts, so no other process can create the
    // same key in between, and a failure leaves no part of the path behind.
    Transaction transaction(database, true);
    int64_t id = RegistryDatabase::kRootKey;
    created = false;
    for (size_t i = 0; i < names.size(); ++i) {
        const int64_t child = FindChild(database, id, names[i]);
        const bool last = i + 1 == names.size();
        // Tells only about the last name. For "A\B" with A present and B missing it ends true, and
        // B gets the class; parents made on the way get an empty class. An empty path leaves it
        // false and opens the top key.
        created = child == 0 && last;
        id = child != 0 ? child : InsertKey(database, id, names[i], last ? className : "");
    }
    transaction.Commit();
    return RegistryKey(database, id, false);
}

void RegistryKey::Delete(RegistryHive hive, std::string_view subKey) {
    RegistryDatabase& database = RegistryStore::Database(hive);
    Transaction transaction(database, true);
    const int64_t id = FindKey(database, subKey);
    Statement children(database, "SELECT 1 FROM reg_keys WHERE parent = ?1 LIMIT 1");
    children.Bind(1, id);
    // The top key and keys that still have subkeys are refused, so no row is left without its
    // parent.
    if (id == RegistryDatabase::kRootKey || children.Step()) {
        throw SystemError(kErrorAccessDenied);
    }
    // The schema does not tie values to their key, so they have to be deleted explicitly.
    Statement values(database, "DELETE FROM reg_values WHERE key = ?1");
    values.Bind(1, id).Step();
    Statement key(database, "DELETE FROM reg_keys WHERE id = ?1");
    key.Bind(1, id).Step();
    transaction.Commit();
}

// Needs a running transaction, so that the answer still holds for the statements that follow it.
// Ids are not reused, so a deleted key is noticed even if one of the same name was created since.
void RegistryKey::RequireExisting() const {
    Statement exists(*database, "SELECT 1 FROM reg_keys WHERE id = ?1");
    exists.Bind(1, id);
    if (!exists.Step()) {
        throw SystemError(kErrorKeyDeleted);
    }
}

void RegistryKey::RequireWritable() const {
    if (readOnly) {
        throw SystemError(kErrorAccessDenied);
    }
}

std::string RegistryKey::Class() const {
    Transaction transaction(*database, false);
    Statement read(*database, "SELECT class FROM reg_keys WHERE id = ?1");
    read.Bind(1, id);
    // The row itself shows whether the key exists, so RequireExisting is not needed here.
    if (!read.Step()) {
        throw SystemError(kErrorKeyDeleted);
    }
    return read.Bytes(0);
}

// The query must take the key's id as ?1 and give the name in column 0, and must be a literal,
// since statements are cached by address. The transaction is left to roll back, which loses
// nothing for a read.
std::vector<std::string> RegistryKey::ListNames(const char* query) const {
    Transaction transaction(*database, false);
    // Tells a deleted key, which throws, from one that merely has nothing to list.
    RequireExisting();
    Statement list(*database, query);
    list.Bind(1, id);
    std::vector<std::string> names;
    while (list.Step()) {
        names.push_back(list.Bytes(0));
    }
    return names;
}

std::vector<std::string> RegistryKey::SubKeyNames() const {
    return ListNames("SELECT name FROM reg_keys WHERE parent = ?1 ORDER BY folded");
}

std::vector<std::string> RegistryKey::ValueNames() const {
    // Row ids give the order in which the values were first set; setting one again keeps its
    // place.
    return ListNames("SELECT name FROM reg_values WHERE key = ?1 ORDER BY id");
}

RegistryValueData RegistryKey::QueryValue(std::string_view name) const {
    const std::string folded = Folded(name);
    Transaction transaction(*database, false);
    RequireExisting();
    Statement read(*database, "SELECT type, data FROM reg_values WHERE key = ?1 AND folded = ?2");
    read.Bind(1, id).Bind(2, folded);
    // The key exists at this point, so a missing row means that the value does not.
    if (!read.Step()) {
        throw SystemError(kErrorFileNotFound);
    }
    return RegistryValueData{static_cast<uint32_t>(read.Integer(0)), read.Bytes(1)};
}

void RegistryKey::SetValue(std::string_view name, uint32_t type, std::string_view data) {
    // Permissions and sizes are checked before the transaction, so a refused call neither waits
    // for the write lock nor creates the file.
    RequireWritable();
    RequireSize(name, kMaxValueNameBytes);
    RequireSize(data, kMaxValueBytes);
    const std::string folded = Folded(name);
    Transaction transaction(*database, true);
    RequireExisting();
    // Setting an existing value replaces its type and data but keeps its row and the spelling of
    // its name: after "Path", setting "PATH" still lists "Path".
    Statement write(*database,
                    "INSERT INTO reg_values(key, name, folded, type, data)"
                    " VALUES(?1, ?2, ?3, ?4, ?5)"
                    " ON CONFLICT(key, folded) DO UPDATE SET type = ?4, data = ?5");
    // The type is widened to 64 bits, so numbers above 0x7FFFFFFF stay positive. `folded` is a
    // local because Bind keeps only a pointer to it until the step is done.
    write.Bind(1, id).Bind(2, name).Bind(3, folded).Bind(4, int64_t{type}).Bind(5, data);
    write.Step();
    transaction.Commit();
}

void RegistryKey::DeleteValue(std::string_view name) {
    RequireWritable();
    const std::string folded = Folded(name);
    Transaction transaction(*database, true);
    RequireExisting();
    // A missing value throws before the commit, and the transaction rolls back.
    if (!DeleteValueRow(*database, id, folded)) {
        throw SystemError(kErrorFileNotFound);
    }
    transaction.Commit();
}

}  // namespace platform
