#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "datastores/objects/XmlFieldNames.h"
#include "documents/xml/XmlReader.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"

class ExternalFile;
class FieldCoder;
class ObjectStore;
class ScriptVariable;
class StoreObject;
class TextLine;

// A named XML definition: a reader with its settings and tag declarations, the names of the
// object fields that carry XML, and the object store whose objects it reads and writes. Its
// input and output are a file or the lines of a script variable.
class XmlAccess : public ListItem, public XmlReader {
public:
    // The name is kept trimmed and upper-cased.
    XmlAccess(const TextString& name, ObjectStore& store);
    ~XmlAccess() override;

    const TextString& GetName() const { return name; }
    XmlFieldNames& GetFieldNames() { return fieldNames; }

    // Writes the children of the object (only the prolog without one) to the file or, with a
    // variable, as lines appended to it. A file is replaced as a whole once every line is
    // written: until then, and after a failure, the old file stays. The status becomes "OK"
    // or the error.
    void WriteXml(ScriptVariable* lineList, StoreObject* object, const char* fileName,
                  FieldCoder* coder, TextString& status);
    // Reads the file or the variable's lines into the children of the object. A failed read
    // leaves no part of the tree it began.
    void ReadXml(ScriptVariable* lineList, StoreObject& object, const char* fileName,
                 FieldCoder* coder, TextString& status);

    // The text of the object's text children (and, below a tag, of its descendants'), into
    // the list when given, else into text joined by blanks. Takes the store's lock.
    void GetObjectText(int32_t id, TextString& text, ScriptVariable* list);
    // Sets the object's text from the text or the list's lines: without add every child is
    // deleted first, with add the last text child receives them. A missing object changes
    // nothing, the list included. Takes the store's lock.
    void SetObjectText(int32_t id, const TextString& text, ScriptVariable* list, bool to, bool add);

protected:
    void OpenInput() override;
    bool ReadLine(TextString& text) override;
    void CloseInput() override;
    void OpenOutput() override;
    void WriteLine(const TextString& text) override;
    void CloseOutput() override;

private:
    void Prepare(ScriptVariable* lines, const char* file, FieldCoder* coder);
    // RaiseError with the text, the file error and the file name in square brackets.
    void RaiseFileError(const char* text, const char* errorText, const char* file);
    void CollectText(const StoreObject& top, TextString& text, ScriptVariable* list);
    void AppendTextLines(const StoreObject& object, TextString& text, ScriptVariable* list) const;
    bool IsTextObject(const StoreObject& object) const;

    TextString name;
    XmlFieldNames fieldNames;
    // The lines written to a file, which replace its contents when the writing ends well.
    std::string pendingOutput;
    bool outputToFile = false;
    std::unique_ptr<ExternalFile> inputFile;
    TextString fileName;
    ScriptVariable* lineList = nullptr;
    const TextLine* currentLine = nullptr;
    ObjectStore& store;
};
