// The readable listing of an object file: its header, a map of the block kinds, the free list,
// the FOID index and the object tree, one "key=value" line per item.
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "datastores/objectfile/IndexedObjectFile.h"
#include "datastores/objectfile/LevelChainData.h"
#include "datastores/objectfile/ObjectChainData.h"
#include "datastores/objectfile/ObjectFile.h"
#include "datastores/objectfile/ObjectFileException.h"
#include "datastores/objectfile/ObjectFileWords.h"
#include "foundation/LittleEndian.h"
#include "foundation/TimeStamp.h"

namespace {

// DumpLevel and DumpObject call each other, so this limit bounds the stack used on a deeply nested
// file.
constexpr int kMaxDumpDepth = 1000;
constexpr int kMapLineBlocks = 50;
// Labels are padded to this width so that the letters line up; even the label for the largest
// block number is shorter.
constexpr int kMapLabelWidth = 16;

void Section(ExternalFile& output, const char* name) {
    TextString line("---");
    line.Append(name);
    line.Append("---");
    output.WriteLine(line.GetText());
}

void Value(ExternalFile& output, const char* key, const char* value) {
    TextString line(key);
    line.AppendChar('=');
    line.Append(value);
    output.WriteLine(line.GetText());
}

void Value(ExternalFile& output, const char* key, int32_t value) {
    TextString line(key);
    line.AppendChar('=');
    line.AppendNumber(value);
    output.WriteLine(line.GetText());
}

void IndexedValue(ExternalFile& output, const char* key, int32_t index, const TextString& value) {
    TextString line(key);
    line.AppendChar('[');
    line.AppendNumber(index);
    line.Append("]=");
    line.Append(value);
    output.WriteLine(line.GetText());
}

void IndexedValue(ExternalFile& output, const char* key, int32_t index, int32_t value) {
    TextString text;
    text.AppendNumber(value);
    IndexedValue(output, key, index, text);
}

}  // namespace

// Needs an open file. Damage found on the way throws and ends the listing there, after the lines
// before it have gone to the output.
void ObjectFile::Dump(ExternalFile& output) {
    Section(output, "DumpInfo");
    std::error_code error;
    // The target's path is shown, not that of the copy a writer works on. If it cannot be made
    // absolute it is printed as it stands.
    const std::filesystem::path path = std::filesystem::absolute(targetPath, error);
    Value(output, "ObjectFileName", error ? targetPath.c_str() : path.c_str());
    Value(output, "DumpTime", TimeStamp().Format('-', ':', true));
    Value(output, "BlockSize", kBlockSize);
    Value(output, "IndexSize", IndexedObjectFile::kIndexSize);
    // The label is above the signed range, so it is printed as a negative number, -809836420.
    Value(output, "FileFixedHeader", static_cast<int32_t>(kFixedLabel));
    Value(output, "SoftwareFormatNumber", kFormatVersion);

    Section(output, "Header");
    static constexpr const char* kWords[] = {
        "fixed_label",           "variable_label",
        "file_format_version",   "first_free_block_number",
        "number_of_free_blocks", "highest_block_number_in_use"};
    // The names must stay in the order of the header's first six words: entry 3 is read at offset
    // 12, the head of the free list.
    for (int i = 0; i < 6; ++i) {
        Value(output, kWords[i], HeaderWord(4 * i));
    }
    Value(output, "master_index_block_number", GetMasterIndexBlock());
    Value(output, "top_level_block_number", GetTopLevelBlock());
    TextString stamp;
    // The 19 characters of the timestamp, without the zero byte that fills its 20 bytes.
    stamp.AppendBytes(&header[24], 19);
    Value(output, "last_update_timestamp", stamp.GetText());
    Value(output, "this_file_is_encrypted", header[52]);

    DumpBlockMap(output);
    DumpFreeList(output);
    DumpIndex(output);
    // One set serves the whole walk, so an object met again in another branch is noticed too.
    std::unordered_set<int32_t> shown;
    DumpLevel(output, GetTopLevelBlock(), 0, shown);
}

void ObjectFile::DumpBlockMap(ExternalFile& output) {
    Section(output, "BlockMap");
    const int32_t highest = GetHighestBlock();
    TextString line;
    // Block 0 does not exist, so the first line holds blocks 1 to 49 and the next starts with
    // block 50.
    for (int32_t start = 0; start <= highest; start += kMapLineBlocks) {
        line.Assign("Map-");
        line.AppendNumber(start);
        line.AppendChar(':');
        while (line.GetLength() < kMapLabelWidth) {
            line.AppendChar(' ');
        }
        const int labelLength = line.GetLength();
        for (int32_t n = start; n < start + kMapLineBlocks && n <= highest; ++n) {
            if (n == 0) {
                continue;
            }
            ReadBlock(n, block.data());
            static constexpr char kLetters[] = "?FCNI";
            const uint8_t kind = block[6];
            // Kinds 0 to 4 pick their letter, with '?' for 0. The comparison keeps a larger value
            // from reading past the letters.
            line.AppendChar(kind <= kIndexBlock ? kLetters[kind] : '?');
        }
        // A file without blocks has only the bare label of its first line, which is not written.
        if (line.GetLength() > labelLength) {
            output.WriteLine(line.GetText());
        }
    }
}

void ObjectFile::DumpFreeList(ExternalFile& output) {
    Section(output, "FreeBlockList");
    int32_t count = 0;
    // The next number is taken from the shared buffer after the body has read block n into it.
    for (int32_t n = HeaderWord(kFreeHeadOffset); n != 0;
         n = static_cast<int32_t>(GetLe32(block.data()))) {
        // A list that loops would never reach 0. In a file of 10 blocks, the 11th step throws.
        if (++count > GetHighestBlock()) {
            FailObjectFileFormat();
        }
        ReadBlock(n, block.data());
        Value(output, "FreeBlockNumber", n);
    }
}

// Walks a tree of fixed depth: the master chain names top-level chains, and those name pages of
// object block numbers. As the depth is fixed, a page named twice is listed twice and the walk
// still ends.
void ObjectFile::DumpIndex(ExternalFile& output) {
    Section(output, "MasterIndex");
    const int32_t master = GetMasterIndexBlock();
    Value(output, "MasterIndexBlockNumber", master);
    TextString masterData;
    ReadChain(master, kIndexBlock, masterData);
    // No master chain counts as no entries. One too short to hold its count gives -1, which the
    // next check refuses together with a negative stored count.
    const int32_t count = master == 0                   ? 0
                          : masterData.GetLength() >= 4 ? ChainWordAt(masterData, 0)
                                                        : -1;
    // The product is taken in 64 bits, as a large count would overflow 32. A count of 3 needs 4 +
    // 12 = 16 bytes.
    if (count < 0 ||
        (master != 0 && masterData.GetLength() < 4 + 4 * static_cast<int64_t>(count))) {
        FailObjectFileFormat();
    }
    Value(output, "number_of_entries", count);
    for (int32_t t = 0; t < count; ++t) {
        IndexedValue(output, "index_page_block_number", t, ChainWordAt(masterData, 1 + t));
    }
    // Each depth has its own buffer, because the loops return to the outer page after reading an
    // inner one.
    TextString topData;
    TextString pageData;
    for (int32_t t = 0; t < count; ++t) {
        const int32_t topChain = ChainWordAt(masterData, 1 + t);
        if (topChain == 0) {
            continue;
        }
        Section(output, "TopLevelIndex");
        Value(output, "TopLevelIndexBlockNumber", topChain);
        ReadChain(topChain, kIndexBlock, topData);
        // The loops below read kIndexSize words, so a shorter page is refused first.
        if (topData.GetLength() < 4 * IndexedObjectFile::kIndexSize) {
            FailObjectFileFormat();
        }
        for (int32_t j = 0; j < IndexedObjectFile::kIndexSize; ++j) {
            if (ChainWordAt(topData, j) != 0) {
                IndexedValue(output, "index_page_block_number", j, ChainWordAt(topData, j));
            }
        }
        for (int32_t j = 0; j < IndexedObjectFile::kIndexSize; ++j) {
            const int32_t pageChain = ChainWordAt(topData, j);
            if (pageChain == 0) {
                continue;
            }
            Section(output, "Index");
            Value(output, "IndexBlockNumber", pageChain);
            ReadChain(pageChain, kIndexBlock, pageData);
            // A page has one word more than a top-level chain: its count of unused entries comes
            // first, so entry k is word 1 + k.
            if (pageData.GetLength() < 4 + 4 * IndexedObjectFile::kIndexSize) {
                FailObjectFileFormat();
            }
            Value(output, "unused_entries", ChainWordAt(pageData, 0));
            for (int32_t k = 0; k < IndexedObjectFile::kIndexSize; ++k) {
                if (ChainWordAt(pageData, 1 + k) != 0) {
                    IndexedValue(output, "object_block_number", k, ChainWordAt(pageData, 1 + k));
                }
            }
        }
    }
}

// Lists a level's children and then goes down into them. The data is a local copy, so deeper calls
// may reuse the shared block buffer.
void ObjectFile::DumpLevel(ExternalFile& output, int32_t first, int depth,
                           std::unordered_set<int32_t>& shown) {
    if (depth > kMaxDumpDepth) {
        FailObjectFileFormat();
    }
    Section(output, "Level");
    Value(output, "LevelBlockNumber", first);
    TextString data;
    ReadChain(first, kLevelBlock, data);
    Value(output, "LevelBlockLength", data.GetLength());
    // A top level of 0 means an empty tree; it is listed with zeros, as there is no chain data to
    // interpret.
    if (first == 0) {
        Value(output, "child_count", 0);
        Value(output, "parent_node_block_number", 0);
        return;
    }
    const LevelChainData list(data);
    Value(output, "child_count", list.GetChildCount());
    Value(output, "parent_node_block_number", list.GetParentChain());
    for (int32_t i = 0; i < list.GetChildCount(); ++i) {
        IndexedValue(output, "FOID_value", i, list.GetFileObjectId(i));
        IndexedValue(output, "object_block_number", i, list.GetObjectChain(i));
    }
    // A second pass, so that the level's own table stays in one piece ahead of its objects'
    // sections.
    for (int32_t i = 0; i < list.GetChildCount(); ++i) {
        if (list.GetObjectChain(i) != 0) {
            DumpObject(output, list.GetObjectChain(i), depth + 1, shown);
        }
    }
}

void ObjectFile::DumpObject(ExternalFile& output, int32_t first, int depth,
                            std::unordered_set<int32_t>& shown) {
    // An object reached twice means a loop or a shared child. Below the top, levels are reached
    // only through objects, so this check stops loops of levels as well.
    if (!shown.insert(first).second) {
        FailObjectFileFormat();
    }
    Section(output, "Object");
    Value(output, "ObjectBlockNumber", first);
    TextString data;
    ReadChain(first, kObjectBlock, data);
    Value(output, "ObjectBlockLength", data.GetLength());
    // Keeps a reference to data, which must stay unchanged while the object is in use.
    ObjectChainData object(data);
    Value(output, "child_list_block_number", object.GetChildList());
    Value(output, "parent_child_list_block_number", object.GetParentList());
    const int32_t highest = GetHighestBlock();
    // Both numbers are already printed, so the listing shows the value that is refused. Zero
    // passes, as it means no list.
    if (object.GetChildList() < 0 || object.GetChildList() > highest ||
        object.GetParentList() < 0 || object.GetParentList() > highest) {
        throw ObjectFileException("Object file format error - illegal block number");
    }
    Value(output, "field_count", object.GetFieldCount());
    TextString text;
    for (int32_t i = 0; i < object.GetFieldCount(); ++i) {
        // Fields are numbered from 0 in the data and from 1 in the listing.
        const int32_t n = i + 1;
        IndexedValue(output, "FieldName", n, TextString(object.GetFieldName(i)));
        const int32_t lineCount = object.GetLineCount(i);
        IndexedValue(output, "FieldLines", n, lineCount);
        // NextLine continues from where the last call stopped, so the lines must be taken in order
        // after this call.
        object.BeginLines(i);
        for (int32_t line = 0; line < lineCount; ++line) {
            object.NextLine(text);
            // The index is the field's number, repeated for its lines; their order in the listing
            // tells them apart.
            IndexedValue(output, "FieldLine", n, text);
        }
    }
    if (object.GetChildList() != 0) {
        // The depth is not raised here, as DumpLevel did so for the object: the top level is 0,
        // its objects and their child levels are 1.
        DumpLevel(output, object.GetChildList(), depth, shown);
    }
}
