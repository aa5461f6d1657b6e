/*
 * Offers registry operations on path texts whose first part names a top key and whose rest is the
 * subkey. Reading and writing values goes through a key handle opened from the path, while
 * creating and deleting keys works from the split path directly. Results are copied into the
 * program's own texts and lists. The platform calls on keys run inside Guarded, so a system error
 * reaches the caller as a RegistryAccessException carrying the system's message.
 */
#include "foundation/RegistryAccess.h"

#include <memory>
#include <string>
#include <string_view>

#include "foundation/StringList.h"
#include "foundation/TextItem.h"
#include "platform/SystemError.h"
#include "platform/registry/EnvironmentExpansion.h"

namespace {

const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// The view points into text, so it must not outlive it or a change to it.
std::string_view View(const TextString& text) {
    return std::string_view(text.GetText(), static_cast<size_t>(text.GetLength()));
}

// Runs a store operation, turning its failure into the registry error for its code.
template <typename Operation>
auto Guarded(Operation&& operation) {
    try {
        // An exception other than SystemError passes through unchanged. The handler needs no
        // return value because ThrowRegistryError always throws.
        return operation();
    } catch (const platform::SystemError& error) {
        RegistryAccess::ThrowRegistryError(error.Code());
    }
}

void AppendNames(const std::vector<std::string>& names, LinkedList& out) {
    for (const std::string& name : names) {
        auto item = std::make_unique<TextItem>("");
        item->text.AssignBytes(name.data(), static_cast<int>(name.size()));
        out.AddTail(std::move(item));
    }
}

}  // namespace

platform::RegistryHive RegistryAccess::SplitKeyPath(const char* path, TextString& subKey) {
    subKey.Assign(path);
    // The path TOP\a\b splits at the first backslash into TOP and a\b; without a backslash the
    // whole path is the top key name.
    const int backslash = subKey.Find('\\');
    TextString name;
    if (backslash >= 0) {
        subKey.GetMid(0, backslash, name);
        subKey.Delete(0, backslash + 1);
    } else {
        subKey.MoveTo(name);
    }
    const std::optional<platform::RegistryHive> hive = platform::RegistryHiveFromName(View(name));
    if (!hive) {
        RegistryAccessException exception("Illegal registry top key name: ");
        exception.AppendDetail(name.GetText());
        throw exception;
    }
    return *hive;
}

RegistryKeyHandle RegistryAccess::OpenKey(const char* path, bool readOnly) {
    TextString subKey;
    const platform::RegistryHive hive = SplitKeyPath(path, subKey);
    return RegistryKeyHandle(
        Guarded([&] { return platform::RegistryKey::Open(hive, View(subKey), readOnly); }));
}

bool RegistryAccess::CreateKey(const char* path, const char* className) {
    TextString subKey;
    const platform::RegistryHive hive = SplitKeyPath(path, subKey);
    bool created = false;
    Guarded(
        [&] { platform::RegistryKey::Create(hive, View(subKey), OrEmpty(className), created); });
    return created;
}

bool RegistryAccess::GetKeyClass(const char* path, TextString& out) {
    RegistryKeyHandle key;
    // Failure to open, an illegal top key name included, gives false with out empty; a failure to
    // read the class afterwards is thrown.
    try {
        key = OpenKey(path, true);
    } catch (const RegistryAccessException&) {
        out.Clear();
        return false;
    }
    const std::string keyClass = Guarded([&] { return key->Class(); });
    out.AssignBytes(keyClass.data(), static_cast<int>(keyClass.size()));
    return true;
}

void RegistryAccess::EnumKeys(const char* path, LinkedList& out) {
    // Clearing before the open leaves the list empty if opening throws.
    out.Clear();
    const RegistryKeyHandle key = OpenKey(path, true);
    AppendNames(Guarded([&] { return key->SubKeyNames(); }), out);
}

void RegistryAccess::EnumValues(const char* path, LinkedList& out) {
    out.Clear();
    const RegistryKeyHandle key = OpenKey(path, true);
    AppendNames(Guarded([&] { return key->ValueNames(); }), out);
}

void RegistryAccess::QueryValue(const char* path, const char* valueName, RegistryValue& out) {
    out.Clear();
    const RegistryKeyHandle key = OpenKey(path, true);
    const platform::RegistryValueData value =
        Guarded([&] { return key->QueryValue(OrEmpty(valueName)); });
    // The data are taken as raw bytes by their length; the type has to go with them so that a
    // reader can interpret them.
    out.data.AssignBytes(value.data.data(), static_cast<int>(value.data.size()));
    out.type = static_cast<int32_t>(value.type);
}

void RegistryAccess::SetValue(const char* path, const char* valueName, const RegistryValue& value,
                              const char* className, bool mayExist, bool mustExist) {
    RegistryKeyHandle key;
    // The open doubles as the existence test. An illegal top key name also ends up in the handler
    // and, unless mustExist is set, is reported when the path is split again below.
    try {
        key = OpenKey(path, false);
    } catch (const RegistryAccessException&) {
        // A key that cannot be opened counts as missing.
    }
    if (key.IsOpen() && !mayExist) {
        RegistryAccessException exception("Key '");
        exception.AppendDetail(path);
        exception.AppendDetail("' already exists");
        throw exception;
    }
    if (!key.IsOpen() && mustExist) {
        RegistryAccessException exception("Key '");
        exception.AppendDetail(path);
        exception.AppendDetail("' does not exist");
        throw exception;
    }
    // className counts only here, where the key is created; it is not applied to a key that was
    // opened.
    if (!key.IsOpen()) {
        TextString subKey;
        const platform::RegistryHive hive = SplitKeyPath(path, subKey);
        bool created = false;
        key = RegistryKeyHandle(Guarded([&] {
            return platform::RegistryKey::Create(hive, View(subKey), OrEmpty(className), created);
        }));
    }
    Guarded([&] {
        key->SetValue(OrEmpty(valueName), static_cast<uint32_t>(value.type), View(value.data));
    });
}

void RegistryAccess::DeleteKey(const char* path, bool recursive) {
    TextString subKey;
    const platform::RegistryHive hive = SplitKeyPath(path, subKey);
    if (recursive) {
        // Recursing from a top key would empty the whole hive.
        if (subKey.IsEmpty()) {
            ThrowRegistryError(platform::kErrorAccessDenied);
        }
        StringList names;
        // The names are gathered before anything is deleted, so removing subkeys does not disturb
        // the listing.
        EnumKeys(path, names);
        TextString childPath;
        for (const ListItem* item = names.GetFirst(); item != nullptr; item = item->GetNext()) {
            childPath.Assign(path);
            // A path may already end in a backslash; a second one would put an empty part into the
            // child path.
            if (childPath.GetLastChar() != '\\') {
                childPath.AppendChar('\\');
            }
            childPath.Append(static_cast<const TextItem*>(item)->text);
            // Children go first, each with its own subtree, and the key itself is deleted last. An
            // error part way ends the whole call, and the subkeys deleted by then stay deleted.
            DeleteKey(childPath.GetText(), true);
        }
    }
    Guarded([&] { platform::RegistryKey::Delete(hive, View(subKey)); });
}

void RegistryAccess::DeleteValue(const char* path, const char* valueName) {
    RegistryKeyHandle key = OpenKey(path, false);
    Guarded([&] { key->DeleteValue(OrEmpty(valueName)); });
}

void RegistryAccess::ExpandEnvironmentText(TextString& text) {
    // The result is built as a separate string, so text keeps its old content if the expansion
    // throws.
    const std::string expanded =
        Guarded([&] { return platform::ExpandEnvironmentStrings(text.GetText()); });
    text.AssignBytes(expanded.data(), static_cast<int>(expanded.size()));
}

void RegistryAccess::ThrowRegistryError(int32_t code) {
    // This never returns, which Guarded and DeleteKey rely on.
    RegistryAccessException exception("Registry access error: ");
    exception.AppendDetail(platform::SystemErrorText(code).c_str());
    throw exception;
}
