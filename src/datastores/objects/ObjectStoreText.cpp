// The object text format: writing and reading objects, saving and loading pools, and the dump.
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datastores/objects/FieldCoder.h"
#include "datastores/objects/ObjectLines.h"
#include "datastores/objects/ObjectStore.h"
#include "datastores/objects/ObjectTextSource.h"
#include "datastores/objects/ObjectTextTarget.h"
#include "datastores/objects/SubtreeWalk.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileConsole.h"
#include "foundation/ExternalFileException.h"
#include "platform/files/ReplaceFileContents.h"

namespace {

// The length test comes first so that memcmp does not read past a short line. The length passed
// must be that of the tag.
bool StartsWith(const TextString& line, const char* tag, int length) {
    return line.GetLength() >= length && std::memcmp(line.GetText(), tag, length) == 0;
}

// The format has a short and a long spelling for each tag. Both are read, while WriteText writes
// the short one.
bool IsObjectStart(const TextString& line) {
    return line.IsEqual("[") || line.IsEqual("OBJSTART");
}

class FileSource : public ObjectTextSource {
public:
    explicit FileSource(ExternalFile& file) : file(file) {}
    bool ReadLine(TextString& out) override { return file.ReadLine(out); }

private:
    ExternalFile& file;
};

// Walks the list with a bare pointer to the next item, so the list must not change while it is
// being read.
class ListSource : public ObjectTextSource {
public:
    explicit ListSource(const StringList& lines) : next(lines.GetFirst()) {}
    bool ReadLine(TextString& out) override {
        if (next == nullptr) {
            // Cleared at the end so that the caller does not see the previous line again.
            out.Clear();
            return false;
        }
        out = static_cast<const TextItem*>(next)->text;
        next = next->GetNext();
        return true;
    }

private:
    const ListItem* next;
};

class ListTarget : public ObjectTextTarget {
public:
    explicit ListTarget(StringList& lines) : lines(lines) {}
    void WriteLine(const TextString& line) override { AppendLine(lines, line); }

private:
    StringList& lines;
};

// Gathers the lines of a file that is written as a whole once they are complete.
class BufferTarget : public ObjectTextTarget {
public:
    void WriteLine(const TextString& line) override {
        text.append(line.GetText(), line.GetLength());
        text.push_back('\n');
    }

    std::string text;
};

class FileTarget : public ObjectTextTarget {
public:
    explicit FileTarget(ExternalFile& file) : file(file) {}
    void WriteLine(const TextString& line) override { file.WriteLine(line.GetText()); }

private:
    ExternalFile& file;
};

// The status is optional: callers that do not want one pass null, and every write to it has to
// allow for that.
void SetStatus(TextString* status, const char* text) {
    if (status != nullptr) {
        status->Assign(text);
    }
}

void SetFileStatus(TextString* status, const ExternalFileException& error) {
    if (status != nullptr) {
        status->Assign(error.GetErrorText());
        status->Append(" [");
        status->Append(error.GetFileName());
        status->Append("]");
    }
}

// Every top-level object of the source, read into the pool; other lines outside objects are
// skipped.
void ReadObjects(ObjectTextSource& source, ObjectPool& pool, ObjectStore& store,
                 FieldCoder& coder) {
    TextString line;
    while (source.ReadLine(line)) {
        if (!IsObjectStart(line)) {
            continue;
        }
        // The opening line has already been consumed here. ReadText continues behind it and stops
        // after the matching end, so this loop finds the source at the next top-level object.
        std::unique_ptr<StoreObject> object = StoreObject::ReadText(source, store, &coder);
        // Null means that no object id was available, so reading on would not help. The objects
        // already added stay in the pool.
        if (object == nullptr) {
            return;
        }
        pool.AppendChild(std::move(object));
    }
}

// The file is written beside the target and renamed over it once complete.
void WriteFileWhole(const char* fileName, const std::string& text) {
    // Checked before anything is touched, so a refused path leaves no new directories behind.
    ExternalFile::RequireNamedPath(fileName, platform::NamedPathUse::WriteFile);
    ExternalFile file(fileName);
    // An existing file already has its directory, so the path is created only for a new one.
    if (!file.Exists()) {
        file.CreateDirectoryPath();
    }
    // A failure is turned into the exception that the other file operations throw, so SavePool
    // needs a single handler. The error text is fetched at once, before another call can replace
    // it.
    if (!platform::ReplaceFileContents(ExternalFile::SystemPath(fileName), text)) {
        TextString error;
        GetLastErrorText(error);
        throw ExternalFileException(fileName, error.GetText());
    }
}

// One dump line: trailing blanks removed, indented two blanks a level, and with underline a
// second line of dashes under the text.
class DumpWriter {
public:
    DumpWriter(StringList* variable, ExternalFile* file, ExternalFileConsole& console)
        : variable(variable), file(file), console(console) {}

    void Line(const char* text, int depth, bool underline) {
        work.Assign(text);
        // Trimmed before indenting, so that a line of blanks becomes truly empty and gets neither
        // indent nor underline.
        work.TrimRight();
        if (work.IsNotEmpty()) {
            work.PadLeft(2 * depth);
        }
        Put(work);
        if (underline && work.IsNotEmpty()) {
            // The dashes start behind the indent and cover just the text: "*Object Id: 7:" at
            // depth 1 is followed by two blanks and 14 dashes. The line has already been written,
            // so its buffer can be overwritten.
            const int first = 2 * depth;
            for (int i = first; i < work.GetLength(); ++i) {
                work.SetAt(i, '-');
            }
            Put(work);
        }
    }

    void Object(const StoreObject& root, int baseDepth) {
        WalkSubtree(root, [&](const StoreObject& object, int depth) {
            // The walk counts depth from its own root, so the base is added. Pool passes 1 to put
            // its objects below the pool heading, while a single object is dumped at 0.
            const int level = baseDepth + depth;
            Line("", 0, false);
            header.Assign("*Object Id: ");
            header.AppendNumber(object.GetId());
            header.Append(":");
            Line(header.GetText(), level, true);
            for (ObjectField* field = object.GetFirstField(); field != nullptr;
                 field = field->NextField()) {
                Field(*field, level + 1);
            }
        });
    }

    void Pool(const ObjectPool& pool) {
        Line("", 0, false);
        header.Assign("**Pool: ");
        header.Append(pool.GetName());
        header.Append(":");
        Line(header.GetText(), 0, true);
        for (CurrentSetting* setting = pool.GetFirstSetting(); setting != nullptr;
             setting = static_cast<CurrentSetting*>(setting->GetNext())) {
            header = setting->name;
            header.Append(" = ");
            header.Append(setting->value);
            Line(header.GetText(), 1, false);
        }
        for (StoreObject* object = pool.GetFirstChild(); object != nullptr;
             object = object->GetNextSibling()) {
            Object(*object, 1);
        }
    }

private:
    void Field(const ObjectField& field, int depth) {
        header = field.GetName();
        header.Append(" = ");
        // Taken before the value is added, so it covers just the name and " = ". For "color = " it
        // is 8, and further lines are padded by 8 to stand under the first value.
        const int width = header.GetLength();
        TextElement* line = field.GetFirstLine();
        // A field without lines is shown as "[empty]", which keeps it apart from a field whose
        // first line is an empty text.
        if (line == nullptr) {
            header.Append("[empty]");
            Line(header.GetText(), depth, false);
            return;
        }
        header.Append(line->text);
        Line(header.GetText(), depth, false);
        for (line = line->Next(); line != nullptr; line = line->Next()) {
            header.Assign("");
            header.PadLeft(width);
            header.Append(line->text);
            Line(header.GetText(), depth, false);
        }
    }

    void Put(const TextString& line) {
        // The variable and the file can both receive the dump. The console gets it only when
        // neither is given.
        if (variable != nullptr) {
            AppendLine(*variable, line);
        }
        if (file != nullptr) {
            file->WriteLine(line.GetText());
        }
        if (variable == nullptr && file == nullptr) {
            console << line.GetText() << "\n";
        }
    }

    StringList* variable;
    ExternalFile* file;
    ExternalFileConsole& console;
    TextString work;
    TextString header;
};

}  // namespace

// ---- One object ----

void StoreObject::WriteText(ObjectTextTarget& target, FieldCoder* coder) const {
    TextString line;
    WalkSubtree(
        *this,
        [&](const StoreObject& object, int) {
            // The fields are written when the walk enters an object and "]" when it leaves, so the
            // blocks of its children stand between the parent's last field and its "]". ReadText
            // depends on this nesting.
            target.WriteLine("[");
            for (ObjectField* field = object.GetFirstField(); field != nullptr;
                 field = field->NextField()) {
                line.Assign("(");
                line.Append(field->GetName());
                target.WriteLine(line);
                // The coder must know the field before its first line is encoded. ReadText selects
                // the field at the same point, so both directions work with the same selection.
                if (coder != nullptr) {
                    coder->SelectField(field->GetName().GetText());
                }
                for (TextElement* text = field->GetFirstLine(); text != nullptr;
                     text = text->Next()) {
                    // The "/" in front keeps stored text from being taken for a tag: a line "]" is
                    // written as "/]".
                    line.Assign("/");
                    line.Append(coder != nullptr ? coder->Encode(text->text) : text->text);
                    target.WriteLine(line);
                }
                target.WriteLine(")");
            }
        },
        [&](const StoreObject&, int) { target.WriteLine("]"); });
}

std::unique_ptr<StoreObject> StoreObject::ReadText(ObjectTextSource& source, ObjectStore& store,
                                                   FieldCoder* coder) {
    // The root needs an id before it can be built, and 0 means there is none. In that case nothing
    // has been read from the source yet.
    const int32_t rootId = store.NextObjectId();
    if (rootId == 0) {
        return nullptr;
    }
    auto root = std::make_unique<StoreObject>(rootId, store.GetIdIndex());
    StoreObject* current = root.get();
    // The current field of each open object; a child's block leaves its parent's field as
    // it was.
    std::vector<ObjectField*> fields{nullptr};
    TextString line;
    while (source.ReadLine(line)) {
        // Lets the tags be indented. It also applies to field lines, before they are decoded.
        line.Trim();
        if (line.IsEqual("]") || line.IsEqual("OBJEND")) {
            // The end of the root ends the reading and leaves later objects in the source. If the
            // source ends early, the loop stops as well and the object is returned with what was
            // read so far.
            if (current == root.get()) {
                break;
            }
            // current and fields must move together, so that fields has one entry for each open
            // object, the last of them belonging to current.
            current = current->parent;
            fields.pop_back();
            continue;
        }
        // The tag's length serves both as the sign of a match and as the number of characters to
        // remove: 1 for "(", 9 for "FLDSTART " with its blank, 0 for no tag.
        const int fieldTag = StartsWith(line, "(", 1)           ? 1
                             : StartsWith(line, "FLDSTART ", 9) ? 9
                                                                : 0;
        if (fieldTag != 0) {
            line.DeleteLeft(fieldTag);
            fields.back() = current->GetOrCreateField(line.GetText());
            if (coder != nullptr) {
                coder->SelectField(line.GetText());
            }
        }
        const int lineTag = StartsWith(line, "/", 1) ? 1 : StartsWith(line, "LIN ", 4) ? 4 : 0;
        if (lineTag != 0) {
            // A line outside an open field has nowhere to go and is dropped.
            if (fields.back() != nullptr) {
                line.DeleteLeft(lineTag);
                fields.back()->AddLine(coder != nullptr ? coder->Decode(line) : line);
            }
        } else if (line.IsEqual(")") || line.IsEqual("FLDEND")) {
            fields.back() = nullptr;
        } else if (IsObjectStart(line)) {
            StoreObject* child = current->NewChild(store);
            // No further child can be created, so reading stops and the part built so far is
            // returned, not null.
            if (child == nullptr) {
                break;
            }
            current = child;
            fields.push_back(nullptr);
        }
    }
    return root;
}

// ---- Pools ----

void ObjectStore::SavePool(const char* poolName, const char* fileName, StringList* variable,
                           const char* patternText, const StringList* patternLines,
                           const char* keyText, bool passwordForm, TextString* status) {
    // Success is set first, and each failure below overwrites it.
    SetStatus(status, "OK");
    ObjectPool* pool = FindPool(poolName);
    FieldCoder coder(patternText, patternLines, keyText, passwordForm);
    if (pool == nullptr) {
        if (status != nullptr) {
            status->Assign("Pool named '");
            status->Append(poolName);
            status->Append("' not found");
        }
        return;
    }
    // The variable takes precedence: when one is given, the file name is not used at all.
    if (variable != nullptr) {
        variable->Clear();
        ListTarget target(*variable);
        for (StoreObject* object = pool->GetFirstChild(); object != nullptr;
             object = object->GetNextSibling()) {
            object->WriteText(target, &coder);
        }
        return;
    }
    // All objects are encoded in memory before the file is touched, so the file is replaced in one
    // step with complete text.
    BufferTarget target;
    for (StoreObject* object = pool->GetFirstChild(); object != nullptr;
         object = object->GetNextSibling()) {
        object->WriteText(target, &coder);
    }
    try {
        WriteFileWhole(fileName, target.text);
    } catch (const ExternalFileException& error) {
        SetFileStatus(status, error);
    }
}

void ObjectStore::LoadPool(const char* poolName, const char* fileName, const StringList* variable,
                           const char* patternText, const StringList* patternLines,
                           const char* keyText, bool passwordForm, TextString* status) {
    SetStatus(status, "OK");
    FieldCoder coder(patternText, patternLines, keyText, passwordForm);
    if (variable != nullptr) {
        // Loading replaces: the old pool is deleted with its objects, and the new one starts
        // empty.
        DeletePool(poolName);
        ObjectPool* pool = GetOrCreatePool(poolName);
        ListSource source(*variable);
        if (pool != nullptr) {
            ReadObjects(source, *pool, *this, coder);
        }
        return;
    }
    ExternalFile file(fileName);
    try {
        // Opened before the pool is deleted, so a file that cannot be opened costs no objects. The
        // pool is then only created if it does not exist yet.
        file.OpenInput(true);
    } catch (const ExternalFileException& error) {
        GetOrCreatePool(poolName);
        SetFileStatus(status, error);
        return;
    }
    DeletePool(poolName);
    ObjectPool* pool = GetOrCreatePool(poolName);
    try {
        FileSource source(file);
        if (pool != nullptr) {
            ReadObjects(source, *pool, *this, coder);
        }
    } catch (const ExternalFileException& error) {
        SetFileStatus(status, error);
    }
    file.CloseText();
}

// ---- Dump ----

void ObjectStore::Dump(const char* poolName, const char* idText, StringList* variable,
                       const char* fileName, bool append, ExternalFileConsole& console) {
    std::unique_ptr<ExternalFile> file;
    try {
        // Opened inside the try, so a failure is reported on the console like a write error. The
        // variable is cleared only afterwards and keeps its content if the open fails.
        if (!IsEmptyText(fileName)) {
            file = std::make_unique<ExternalFile>(fileName);
            file->OpenOutput(true, append, true);
        }
        if (variable != nullptr) {
            variable->Clear();
        }
        DumpWriter writer(variable, file.get(), console);
        // The id goes before the pool name, and without either, all pools are dumped. An id or
        // pool that is not found writes nothing.
        if (!IsEmptyText(idText)) {
            if (const StoreObject* object = FindObject(IdFromText(idText))) {
                writer.Object(*object, 0);
            }
        } else if (!IsEmptyText(poolName)) {
            if (const ObjectPool* pool = FindPool(poolName)) {
                writer.Pool(*pool);
            }
        } else {
            for (ObjectPool* pool = GetFirstPool(); pool != nullptr; pool = NextPool(pool)) {
                writer.Pool(*pool);
            }
        }
        if (file != nullptr) {
            // What the buffer still holds is written here: its failure is the dump's too.
            file->FinishText();
        }
    } catch (const ExternalFileException& error) {
        console << "IO error during object dump: " << error.GetErrorText() << " ["
                << error.GetFileName() << "]\n";
    }
    // Outside the try, so both the dump and an error message are flushed.
    console.Flush();
}
