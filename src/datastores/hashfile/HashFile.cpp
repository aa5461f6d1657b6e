/*
 * Opens a hash file, brings its header, field definitions and slot table into memory and writes
 * them back on a flush. The constructor depends on its order: the header gives the offsets from
 * which the definitions and the slot table are loaded, and the key index is sized once the slot
 * count is known. Later changes to these parts stay in memory until Flush, which gives the
 * definitions and the table their space if they have none and stores the header after them.
 */
#include "datastores/hashfile/HashFile.h"

#include <algorithm>

#include "datastores/hashfile/HashFileException.h"
#include "foundation/LittleEndian.h"

namespace {

constexpr uint32_t kLeastSlots = 10;
// 64 MB of slot table; larger tables are taken as this one.
constexpr uint32_t kMostSlots = 16 * 1024 * 1024;
// Three 4-byte words and two flag bytes: 3 * 4 + 2 = 14. Stored files depend on this size and on
// the offsets below.
constexpr uint32_t kDefinitionFixedSize = 14;
// Where each value of a field definition's fixed part lies; the name follows it.
constexpr uint32_t kDefinitionNextAt = 0;
constexpr uint32_t kDefinitionNameLengthAt = 4;
constexpr uint32_t kDefinitionTypeAt = 8;
constexpr uint32_t kDefinitionKeyAt = 12;
constexpr uint32_t kDefinitionLikeAt = 13;

}  // namespace

// The cache is built on the file, so file must stay declared before cache in the class.
HashFile::HashFile(uint32_t cacheSize, const TextString& fileName, int mode, uint32_t slots)
    : file(fileName, mode, &transfers), cache(cacheSize, file) {
    file.RefuseUnfitName();
    if (mode == kOldMode) {
        file.Open();
    }
    if (mode == kOldMode || mode == kReadOnlyMode) {
        LoadHeader();
    }
    // Space is handed out from behind the header on, which leaves offset 0 free to mean "none" in
    // every link.
    if (header.endOfSpace == 0) {
        header.endOfSpace = HashFileHeader::kSize;
    }
    if (header.firstDefinition != 0) {
        LoadDefinitions();
    }
    LoadSlotTable(slots);
    // Must follow LoadSlotTable, which settles header.slots for a file that has no table yet.
    keyIndex.Reset(header.slots);
    ClearRow();
}

HashFile::~HashFile() {
    try {
        Close();
    } catch (const HashFileException&) {
        // Nobody is left to be told; Close is there for callers that want to know.
    }
}

void HashFile::Close() {
    if (closed) {
        return;
    }
    // Set before the flush, so that after a failed one the destructor's call does not try it
    // again.
    closed = true;
    try {
        Flush();
    } catch (const HashFileException&) {
        // The file is closed even when the flush failed; the caller still gets the flush's
        // exception.
        file.Close();
        throw;
    }
    file.Close();
}

void HashFile::Fail(const char* message) const {
    throw HashFileException(message, file.GetName().GetText());
}

// The header read from a file; every offset in it must lie in the space it claims, and the
// tables it names must fit in the file, so that nothing read later can run wild.
void HashFile::LoadHeader() {
    uint8_t bytes[HashFileHeader::kSize];
    cache.Read(0, bytes, sizeof bytes);
    header.Decode(bytes);
    if (header.endOfSpace == 0) {
        header.endOfSpace = HashFileHeader::kSize;
    }
    const uint64_t fileSize = file.GetFileSize();
    // Tests only where an item starts, not how long it is; 0 passes because it means that there is
    // no such item.
    const auto inSpace = [this](uint32_t offset) {
        return offset == 0 || (offset >= HashFileHeader::kSize && offset < header.endOfSpace);
    };
    // A flushed file holds every block up to its end of space.
    const bool valid =
        header.endOfSpace >= HashFileHeader::kSize &&
        (header.endOfSpace == HashFileHeader::kSize || header.endOfSpace <= fileSize) &&
        inSpace(header.firstFree) && inSpace(header.slotTable) && inSpace(header.firstDefinition) &&
        inSpace(header.firstRecord) && inSpace(header.lastRecord) &&
        uint64_t{header.definitionCount} * (kDefinitionFixedSize + 1) <= fileSize &&
        (header.slotTable == 0 ||
         (header.slots > 0 &&
          uint64_t{header.slotTable} + uint64_t{header.slots} * 4 <= header.endOfSpace));
    // A definition takes at least 14 + 1 bytes, so a file of 1500 bytes can claim at most 100 of
    // them. The products are taken in 64 bits: 0x40000000 slots of 4 bytes would wrap to 0 in 32
    // bits and pass.
    if (!valid) {
        Fail("Illegal file format");
    }
}

void HashFile::LoadDefinitions() {
    uint32_t offset = header.firstDefinition;
    // The count ends the loop, not the chain, so a chain that leads back into itself cannot keep
    // it running; one that ends too early is refused.
    for (uint32_t i = 0; i < header.definitionCount; ++i) {
        if (offset == 0) {
            Fail("Illegal file format");
        }
        uint8_t fixed[kDefinitionFixedSize];
        cache.Read(offset, fixed, sizeof fixed);
        const uint32_t next = GetLe32(fixed + kDefinitionNextAt);
        const uint32_t nameLength = GetLe32(fixed + kDefinitionNameLengthAt);
        const uint32_t type = GetLe32(fixed + kDefinitionTypeAt);
        // Read as unsigned, so a negative code is refused as well. Let through, an unknown code
        // would become a text field in MakeValue.
        if (type >= kFieldTypeCount) {
            Fail("Illegal file format");
        }
        // The name's length comes from the file, so it is checked before a buffer is sized by it.
        // The sum needs 64 bits: with a length of 0xFFFFFFFF, 14 + length + 1 would wrap to 14.
        CheckRange(offset, uint64_t{kDefinitionFixedSize} + nameLength + 1);
        TextString name;
        name.SetLength(static_cast<int>(nameLength), false);
        cache.Read(offset + kDefinitionFixedSize, name.GetBuffer(), nameLength);
        const bool key = fixed[kDefinitionKeyAt] != 0;
        // Number format and translation texts are not part of a stored definition, so a loaded
        // field has none. The ordinal is counted before the field is added, which makes the first
        // one 1.
        fields.push_back(std::make_unique<HashField>(name, static_cast<int>(type), "", key,
                                                     GetFieldCount() + 1, "", "",
                                                     fixed[kDefinitionLikeAt] != 0));
        header.hasKeyField = header.hasKeyField || key;
        offset = next;
    }
}

void HashFile::LoadSlotTable(uint32_t slots) {
    if (header.slotTable == 0) {
        // The caller's wish counts only while the file has no table: 3 gives 10 slots. The table's
        // space is taken by Flush, not here.
        header.slots = std::clamp(slots, kLeastSlots, kMostSlots);
        slotTable.assign(header.slots, 0);
        return;
    }
    std::vector<uint8_t> bytes(size_t{header.slots} * 4);
    // The cast loses nothing, as LoadHeader has made sure that the table ends within the 32-bit
    // space.
    cache.Read(header.slotTable, bytes.data(), static_cast<uint32_t>(bytes.size()));
    slotTable.resize(header.slots);
    for (uint32_t i = 0; i < header.slots; ++i) {
        slotTable[i] = GetLe32(bytes.data() + size_t{i} * 4);
    }
}

// Fields can be added until definitions are stored or a record exists. A flush without any fields
// stores no definition, so fields can still be added after it.
void HashFile::CheckDefinitionsOpen() const {
    if (header.firstDefinition != 0) {
        Fail("Cannot add field definitions to existing file");
    }
    if (header.firstRecord != 0) {
        Fail("Cannot update field definitions in non-empty file");
    }
}

void HashFile::CheckWritable() const {
    if (file.GetMode() == kReadOnlyMode) {
        Fail("Cannot oupdate read-only file");
    }
}

void HashFile::AddField(const TextString& name, int type, bool key, const TextString& translateFrom,
                        const TextString& translateTo, const TextString& numberFormat, bool like) {
    CheckDefinitionsOpen();
    fields.push_back(std::make_unique<HashField>(name, type, numberFormat, key, GetFieldCount() + 1,
                                                 translateFrom, translateTo, like));
    header.hasKeyField = header.hasKeyField || key;
}

// Refused like AddField: records or stored definitions of other fields would no longer match.
void HashFile::AddFieldsLike(const HashFile& source, bool keys, bool nonKeys) {
    CheckDefinitionsOpen();
    for (const auto& field : source.fields) {
        // A key field is taken when keys is set, any other when nonKeys is set. Only the
        // definition is copied, without number format, translations or value.
        if (field->IsKey() ? keys : nonKeys) {
            fields.push_back(std::make_unique<HashField>(field->GetName(), field->GetType(), "",
                                                         field->IsKey(), GetFieldCount() + 1, "",
                                                         "", field->IsLike()));
            header.hasKeyField = header.hasKeyField || field->IsKey();
        }
    }
}

// The first match in definition order wins. The field stays owned by the file, and the pointer
// survives later additions because the vector holds pointers, not the fields themselves.
HashField* HashFile::FindField(const char* name) const {
    for (const auto& field : fields) {
        if (field->GetName().IsEqual(name, true)) {
            return field.get();
        }
    }
    return nullptr;
}

HashField* HashFile::GetField(int ordinal) const {
    if (ordinal < 1 || ordinal > GetFieldCount()) {
        return nullptr;
    }
    return fields[static_cast<size_t>(ordinal - 1)].get();
}

void HashFile::WriteBytes(uint32_t offset, const void* in, uint32_t count) {
    // Checked before the cache is touched, so a refused write leaves no changed block behind.
    CheckWritable();
    cache.Write(offset, in, count);
}

uint32_t HashFile::ReadWord(uint32_t offset) {
    uint8_t bytes[4];
    cache.Read(offset, bytes, sizeof bytes);
    return GetLe32(bytes);
}

void HashFile::WriteWord(uint32_t offset, uint32_t value) {
    uint8_t bytes[4];
    PutLe32(bytes, value);
    WriteBytes(offset, bytes, sizeof bytes);
}

// The definitions are written last field first, each linking to the one written before it,
// so that the chain from the header runs in definition order.
void HashFile::StoreDefinitions() {
    header.definitionCount = 0;
    // The field written first gets 0 as its link and so ends the chain. With fields A, B and C, C
    // is written with 0, B links to C, A links to B, and the header points to A.
    uint32_t previous = 0;
    std::vector<uint8_t> record;
    for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
        const TextString& name = (*field)->GetName();
        const uint32_t nameLength = static_cast<uint32_t>(name.GetLength());
        // The extra byte stays zero and ends the name; LoadDefinitions counts it in its range
        // check.
        record.assign(kDefinitionFixedSize + nameLength + 1, 0);
        PutLe32(record.data() + kDefinitionNextAt, previous);
        PutLe32(record.data() + kDefinitionNameLengthAt, nameLength);
        PutLe32(record.data() + kDefinitionTypeAt, static_cast<uint32_t>((*field)->GetType()));
        record[kDefinitionKeyAt] = (*field)->IsKey() ? 1 : 0;
        record[kDefinitionLikeAt] = (*field)->IsLike() ? 1 : 0;
        std::copy_n(name.GetText(), nameLength, record.begin() + kDefinitionFixedSize);
        const uint32_t offset = ExtendSpace(static_cast<uint32_t>(record.size()));
        WriteBytes(offset, record.data(), static_cast<uint32_t>(record.size()));
        previous = offset;
        ++header.definitionCount;
    }
    header.firstDefinition = previous;
}

// Definitions are stored once, by the first flush that finds none stored (also in a file
// opened as old, whose rows would otherwise be kept without the fields that read them).
void HashFile::Flush() {
    const int mode = file.GetMode();
    // In any other mode only the cache is flushed; for a read-only file WriteBytes would throw
    // here.
    if (mode == kNewMode || mode == kOldMode) {
        if (header.firstDefinition == 0) {
            StoreDefinitions();
        }
        // The table gets its place once and is rewritten there by each later flush, so the slot
        // count must not change afterwards.
        if (header.slotTable == 0) {
            header.slotTable = ExtendSpace(header.slots * 4);
        }
        std::vector<uint8_t> bytes(slotTable.size() * 4);
        for (size_t i = 0; i < slotTable.size(); ++i) {
            PutLe32(bytes.data() + i * 4, slotTable[i]);
        }
        WriteBytes(header.slotTable, bytes.data(), static_cast<uint32_t>(bytes.size()));
        uint8_t newHeader[HashFileHeader::kSize];
        // Encoded only now because the steps above may set firstDefinition, definitionCount and
        // slotTable; taken earlier, the stored header would miss a table or definitions that were
        // just placed.
        header.Encode(newHeader);
        WriteBytes(0, newHeader, sizeof newHeader);
    }
    cache.Flush();
}
