// FINDFILE, which lists the files under a directory as lines or as a tree of objects, and
// FINDDIR, which expands a directory path whose components may be patterns. Neither reports a
// failure: a directory that cannot be read yields nothing.
#include <algorithm>
#include <list>

#include "datastores/files/FileSearchFilter.h"
#include "datastores/objects/ObjectStoreState.h"
#include "foundation/OptionNumbers.h"
#include "foundation/PathItem.h"
#include "foundation/TimeStamp.h"
#include "language/Actions.h"
#include "language/ResultLines.h"
#include "language/ScriptVariable.h"

namespace {

TextString TakeText(ActionEnvironment& environment, int32_t index, const char* fallback = "") {
    TextString text;
    text = environment.TakeText(index);
    if (text.IsEmpty()) {
        text.Assign(fallback);
    }
    return text;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Holds the object store's lock for a scope.
class StoreLock {
public:
    explicit StoreLock(ObjectStore& store) : store(store) { store.Lock(); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock() { store.Unlock(); }

private:
    ObjectStore& store;
};

// The settings of one FINDFILE that writes objects.
struct ObjectSettings {
    TextString idField;
    TextString nameField;
    TextString sizeField;
    TextString updatedField;
    TextString directoryLabel;
    TextString fileLabel;
    TextString pool;
    TextString setField;
    TextString setValue;
};

// Builds the object tree of one scan: a directory object per directory, found again by its
// label and name (ignoring case), a file object per file.
class ObjectTreeBuilder {
public:
    ObjectTreeBuilder(ObjectStore& store, const ObjectSettings& settings)
        : store(store), settings(settings) {}

    // Creates the scan object, under which the tree grows; its name is the directory or empty.
    int32_t CreateScanObject(const char* name) {
        scanId = NewObject(0, settings.directoryLabel);
        store.SetFieldValue(scanId, settings.nameField, name, nullptr, true, 0);
        return scanId;
    }

    void AddFile(const TextString& relativeDirectory, const TextString& name, int32_t kilobytes,
                 int64_t modified) {
        const int32_t parent = DirectoryObject(relativeDirectory);
        const int32_t id = NewObject(parent, settings.fileLabel);
        store.SetFieldValue(id, settings.nameField, name, nullptr, true, 0);
        TextString size;
        size.AppendNumber(kilobytes);
        store.SetFieldValue(id, settings.sizeField, size, nullptr, true, 0);
        TimeStamp stamp(modified);
        store.SetFieldValue(id, settings.updatedField, stamp.Format('-', ':', true), nullptr, true,
                            0);
    }

private:
    int32_t NewObject(int32_t parent, const TextString& label) {
        const int32_t id =
            store.CreateObject(settings.pool, parent, settings.idField, label, nullptr);
        if (settings.setField.IsNotEmpty()) {
            store.SetFieldValue(id, settings.setField, settings.setValue, nullptr, true, 0);
        }
        return id;
    }

    int32_t DirectoryObject(const TextString& relativeDirectory) {
        if (relativeDirectory.IsEmpty()) {
            return scanId;
        }
        if (hasLastDirectory && relativeDirectory.IsEqual(lastDirectory.GetText())) {
            return lastDirectoryId;
        }
        int32_t current = scanId;
        TextString component;
        const int length = relativeDirectory.GetLength();
        for (int position = 0; position <= length; ++position) {
            const char c = relativeDirectory.GetAt(position);
            if (position < length && !IsSeparator(c)) {
                component.AppendChar(c);
                continue;
            }
            component.Trim();
            if (component.IsNotEmpty()) {
                current = ChildDirectory(current, component);
            }
            component.Clear();
        }
        lastDirectory = relativeDirectory;
        lastDirectoryId = current;
        hasLastDirectory = true;
        return current;
    }

    static bool FirstLineIs(const StoreObject& object, const char* field, const char* text) {
        const ObjectField* found = object.FindField(field);
        const TextElement* line = found != nullptr ? found->GetFirstLine() : nullptr;
        return line != nullptr && line->text.IsEqual(text, false);
    }

    int32_t ChildDirectory(int32_t parentId, const TextString& name) {
        if (const StoreObject* parent = store.FindObject(parentId)) {
            for (const StoreObject* child = parent->GetFirstChild(); child != nullptr;
                 child = child->GetNextSibling()) {
                if (FirstLineIs(*child, settings.idField, settings.directoryLabel) &&
                    FirstLineIs(*child, settings.nameField, name)) {
                    return child->GetId();
                }
            }
        }
        const int32_t id = NewObject(parentId, settings.directoryLabel);
        store.SetFieldValue(id, settings.nameField, name, nullptr, true, 0);
        return id;
    }

    ObjectStore& store;
    const ObjectSettings& settings;
    int32_t scanId = 0;
    bool hasLastDirectory = false;
    TextString lastDirectory;
    int32_t lastDirectoryId = 0;
};

// The line of a file without OBJECTS and with ALL: "name","size","time", the name's quotes
// doubled.
void AppendAllLine(TextString& line, const TextString& name, int32_t kilobytes, int64_t modified) {
    TextString quoted(name);
    quoted.Quote(false, false, '"');
    line = quoted;
    line.Append(",\"");
    line.AppendNumber(kilobytes);
    line.Append("\",\"");
    line.AppendInt64(modified);
    line.Append("\"");
}

// The start directory and every directory below it, depth first in name order. A linked
// directory is listed but not entered, so that links cannot lead the walk in circles.
void AppendDirectoryTree(const TextString& start, std::list<TextString>& out) {
    out.push_back(start);
    const auto first = std::prev(out.end());
    TextString listed;
    for (auto current = first; current != out.end(); ++current) {
        if (current != first && ExternalFile::IsSymbolicLink(current->GetText())) {
            continue;
        }
        listed = *current;
        listed.AppendChar('/');
        ExternalFile directory(listed.GetText());
        directory.FindDirectories("*");
        const auto after = std::next(current);
        for (auto* found = static_cast<const PathItem*>(directory.GetSubdirectories().GetFirst());
             found != nullptr; found = static_cast<const PathItem*>(found->GetNext())) {
            TextString extended(listed);
            extended.Append(found->text);
            out.insert(after, std::move(extended));
        }
    }
}

}  // namespace

// FINDFILE variable = directory [ONLY p | ONLY LIST(v)] [SKIP ...] [ONLYDIR ...] [SKIPDIR ...]
// [RECURSIVE] [BEFORE t] [AFTER t] [OBJECTS] [IDFIELD f] [NAMEFIELD f] [SIZEFIELD f]
// [UPDATEDFIELD f] [DIRLABEL l] [FILELABEL l] [POOL p] [SET field TO value] [PATH] [FULLPATH]
// [ALL]
void FindfileAction::Perform(ActionEnvironment& environment) {
    auto& slots = environment.optionSlots;
    auto& flags = environment.optionFlags;
    ScriptVariable* onlyList = slots[OptionIndex::FindfileOnlyVarAction].Take();
    ScriptVariable* skipList = slots[OptionIndex::FindfileSkipVarAction].Take();
    ScriptVariable* onlyDirectoryList = slots[OptionIndex::FindfileOnlydirVarAction].Take();
    ScriptVariable* skipDirectoryList = slots[OptionIndex::FindfileSkipdirVarAction].Take();
    const TextString only = TakeText(environment, OptionIndex::FindfileOnlyExpAction);
    const TextString skip = TakeText(environment, OptionIndex::FindfileSkipExpAction);
    const TextString onlyDirectory = TakeText(environment, OptionIndex::FindfileOnlydirExpAction);
    const TextString skipDirectory = TakeText(environment, OptionIndex::FindfileSkipdirExpAction);
    const bool recursive = flags[OptionIndex::FindfileRecursiveAction].Take() != 0;
    const bool all = flags[OptionIndex::FindfileAllAction].Take() != 0;
    const bool objects = flags[OptionIndex::FindfileObjectsAction].Take() != 0;
    const bool relativePath = flags[OptionIndex::FindfilePathAction].Take() != 0;
    const bool fullPath = flags[OptionIndex::FindfileFullpathAction].Take() != 0;
    // Times in whole seconds, each all of its text; beyond 64 bits they lie past every file's.
    OptionNumbers numbers;
    const int64_t before = Action::Truncated64(
        numbers.AnySize(TakeText(environment, OptionIndex::FindfileBeforeAction), "BEFORE"));
    const int64_t after = Action::Truncated64(
        numbers.AnySize(TakeText(environment, OptionIndex::FindfileAfterAction), "AFTER"));
    ObjectSettings settings;
    settings.idField = TakeText(environment, OptionIndex::FindfileIdfieldAction, "ID");
    settings.nameField = TakeText(environment, OptionIndex::FindfileNamefieldAction, "NAME");
    settings.sizeField = TakeText(environment, OptionIndex::FindfileSizefieldAction, "SIZE");
    settings.updatedField =
        TakeText(environment, OptionIndex::FindfileUpdatedfieldAction, "UPDATED");
    settings.directoryLabel = TakeText(environment, OptionIndex::FindfileDirlabelAction, "DIR");
    settings.fileLabel = TakeText(environment, OptionIndex::FindfileFilelabelAction, "FILE");
    settings.pool = TakeText(environment, OptionIndex::FindfilePoolAction, "DIRPOOL");
    settings.setField = TakeText(environment, OptionIndex::FindfileSetAction);
    settings.setValue = TakeText(environment, OptionIndex::FindfileToAction);
    TextString directory;
    PopText(directory);
    ScriptVariable* result = PopReference();
    // FINDFILE has no STATUS: a time that is not one whole number stops the program.
    if (StoppedByRefusal(numbers)) {
        return;
    }
    if (result == nullptr) {
        return;
    }

    ObjectStore& store = environment.Family<ObjectStoreState>().GetStore();
    const StoreLock lock(store);
    ObjectTreeBuilder builder(store, settings);
    // The result is given at the end: the ONLY and SKIP lists may be the result variable.
    const int32_t scanId =
        objects ? builder.CreateScanObject(fullPath ? directory.GetText() : "") : 0;
    ResultLines names;

    TextString base(directory);
    base.Trim();
    if (IsSeparator(base.GetLastChar())) {
        base.DeleteRight(1);
    }
    TextString pattern(base);
    pattern.Append("/*");
    const FileSearchFilter filter(only, onlyList, skip, skipList, onlyDirectory, onlyDirectoryList,
                                  skipDirectory, skipDirectoryList);
    FilteredFileSearch search(pattern.GetText(), filter);
    search.FindFiles(recursive ? ExternalFile::kDescend : 0);

    TextString absolute;
    TextString outputName;
    TextString relativeDirectory;
    TextString line;
    for (auto* item = static_cast<const PathItem*>(search.GetFoundEntries().GetFirst());
         item != nullptr; item = static_cast<const PathItem*>(item->GetNext())) {
        const TextString& relative = item->text;
        absolute = base;
        absolute.AppendChar('/');
        absolute.Append(relative);
        ExternalFile file(absolute.GetText());
        const int64_t modified = file.GetModifiedTime();
        if ((before > 0 && modified > before) || (after > 0 && modified < after)) {
            continue;
        }
        const int cut = std::max(relative.ReverseFind('/'), relative.ReverseFind('\\'));
        if (fullPath) {
            outputName = absolute;
        } else if (relativePath || !objects) {
            outputName = relative;
        } else {
            relative.GetFrom(cut + 1, outputName);
        }
        const int32_t kilobytes = file.GetSizeKilobytes();
        if (!objects) {
            if (all) {
                AppendAllLine(line, outputName, kilobytes, modified);
                names.Append(line);
            } else {
                names.Append(outputName);
            }
            continue;
        }
        relativeDirectory.Clear();
        if (cut > 0) {
            relative.GetMid(0, cut, relativeDirectory);
        }
        builder.AddFile(relativeDirectory, outputName, kilobytes, modified);
    }
    if (objects) {
        result->SetInteger(scanId);
    } else {
        names.GiveTo(result);
    }
}

// FINDDIR variable = path [ALL]: every existing directory the path's patterns match, with ALL
// followed by all the directories below it.
void FinddirAction::Perform(ActionEnvironment& environment) {
    const bool all = environment.TakeFlag(OptionIndex::FinddirAllAction);
    TextString path;
    PopText(path);
    ScriptVariable* result = PopReference();
    if (result == nullptr) {
        return;
    }
    path.Trim();
    std::list<TextString> components;
    TextString component;
    for (int position = 0; position <= path.GetLength(); ++position) {
        const char c = path.GetAt(position);
        if (position < path.GetLength() && !IsSeparator(c)) {
            component.AppendChar(c);
            continue;
        }
        if (component.IsNotEmpty()) {
            components.push_back(component);
        }
        component.Clear();
    }
    // There are no drives: every component is matched against the directories that exist, the
    // first from the root for an absolute path and from the current directory for a relative
    // one, and what is found is spelt as the path was. An empty path names none.
    const bool absolute = IsSeparator(path.GetAt(0));
    std::list<TextString> paths;
    if (absolute || !components.empty()) {
        paths.emplace_back(absolute ? "/" : "");
    }
    TextString listed;
    for (const TextString& patterns : components) {
        for (auto current = paths.begin(); current != paths.end();) {
            listed = *current;
            if (listed.IsNotEmpty() && !IsSeparator(listed.GetLastChar())) {
                listed.AppendChar('/');
            }
            auto next = std::next(current);
            // "." and ".." are no names a listing gives; a directory found has both.
            if (patterns == "." || patterns == "..") {
                current->Assign(listed);
                current->Append(patterns);
                current = next;
                continue;
            }
            ExternalFile directory(listed.IsEmpty() ? "./" : listed.GetText());
            directory.FindDirectories(patterns.GetText());
            bool first = true;
            for (auto* found =
                     static_cast<const PathItem*>(directory.GetSubdirectories().GetFirst());
                 found != nullptr; found = static_cast<const PathItem*>(found->GetNext())) {
                TextString extended(listed);
                extended.Append(found->text);
                if (first) {
                    *current = extended;
                    first = false;
                } else {
                    paths.insert(next, extended);
                }
            }
            if (first) {
                paths.erase(current);
            }
            current = next;
        }
    }
    if (all) {
        std::list<TextString> trees;
        for (const TextString& start : paths) {
            AppendDirectoryTree(start, trees);
        }
        paths = std::move(trees);
    }
    result->Clear();
    for (const TextString& found : paths) {
        result->AppendLine(found);
    }
}
