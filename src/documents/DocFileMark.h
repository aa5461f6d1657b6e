/*
 * Defines a document element that carries a file name fixed at construction; Clone builds a new
 * mark from that name, so the copy names the same file.
 */
#pragma once

#include <memory>

#include "documents/DocSimpleElement.h"
#include "foundation/TextString.h"

// Marks where the part merged from another document's file begins.
class DocFileMark final : public DocSimpleElement {
public:
    explicit DocFileMark(const char* fileName)
        : DocSimpleElement(DocKind::kFileMark), fileName(fileName) {}

    const char* GetFileName() const { return fileName.GetText(); }

    std::unique_ptr<DocElement> Clone() const override {
        return std::make_unique<DocFileMark>(fileName);
    }

private:
    TextString fileName;
};
