/*
 * Reads an enhanced metafile's shape and palette without drawing its content. Load takes the ratio
 * from the header, then walks the records to the end record for the palette. Paint still does the
 * cache's bookkeeping: it offers the palette if none is current, marks the cache painted and
 * releases a picture that is not kept.
 */
#include "documents/pictures/MetafilePicture.h"

#include <cstdlib>

#include "documents/pictures/PictureCache.h"
#include "documents/pictures/PictureFile.h"
#include "foundation/LittleEndian.h"

namespace {

constexpr uint32_t kHeaderRecord = 1;
constexpr uint32_t kEndRecord = 14;
constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr std::size_t kHeaderSize = 88;
constexpr uint32_t kMaxPaletteEntries = 65536;

}  // namespace

// The header record holds the bounds and the count of palette entries; the entries themselves
// close the file's end record.
bool MetafilePicture::ReadEnhancedHeader(const std::vector<uint8_t>& bytes) {
    // The size is tested first, so the reads at fixed offsets below stay inside the header.
    if (bytes.size() < kHeaderSize || GetLe32(bytes.data()) != kHeaderRecord ||
        GetLe32(bytes.data() + 40) != kSignature) {
        return false;
    }
    const auto left = static_cast<int32_t>(GetLe32(bytes.data() + 8));
    const auto top = static_cast<int32_t>(GetLe32(bytes.data() + 12));
    const auto right = static_cast<int32_t>(GetLe32(bytes.data() + 16));
    const auto bottom = static_cast<int32_t>(GetLe32(bytes.data() + 20));
    // The subtraction is done in doubles because the difference of two 32-bit bounds can overflow.
    const double width = std::abs(static_cast<double>(right) - left);
    const double height = std::abs(static_cast<double>(bottom) - top);
    // Bounds without a height give the ratio 0 too: no shape.
    if (width != 0) {
        ratio = height / width;
    }
    // Without palette entries there is nothing to look for in the records.
    const uint32_t entries = GetLe32(bytes.data() + 68);
    // An unusable count costs only the palette; the load still succeeds.
    if (entries == 0 || entries > kMaxPaletteEntries) {
        return true;
    }
    std::size_t at = 0;
    while (bytes.size() - at >= 8) {
        const uint32_t type = GetLe32(bytes.data() + at);
        const uint32_t size = GetLe32(bytes.data() + at + 4);
        // A size under 8 could stop the walk from advancing, and one beyond the remaining bytes
        // would make the unsigned subtraction in the loop condition wrap.
        if (size < 8 || size > bytes.size() - at) {
            break;
        }
        if (type == kEndRecord && size >= 16) {
            const uint32_t count = GetLe32(bytes.data() + at + 8);
            const uint32_t offset = GetLe32(bytes.data() + at + 12);
            // Dividing avoids the overflow of 4 * count. A record of 36 bytes with offset 16 has
            // room for 20 / 4 = 5 entries.
            if (count == entries && offset <= size && (size - offset) / 4 >= count) {
                for (uint32_t n = 0; n < count; ++n) {
                    const uint8_t* entry = bytes.data() + at + offset + 4 * n;
                    palette.append(qRgb(entry[0], entry[1], entry[2]));
                }
            }
            break;
        }
        at += size;
    }
    return true;
}

void MetafilePicture::Load() {
    if (HasFailed()) {
        return;
    }
    // Empties the palette, to which ReadEnhancedHeader appends.
    Release();
    ratio = 0;
    std::vector<uint8_t> bytes;
    // A Windows metafile fails here before its file is opened.
    if (!enhanced || PictureFile::Read(GetName(), bytes) != PictureFile::Result::kRead ||
        !ReadEnhancedHeader(bytes)) {
        MarkFailed();
        return;
    }
    loaded = true;
}

int32_t MetafilePicture::Paint(const PictureRect& /*rect*/, QPainter& /*painter*/) {
    if (!loaded) {
        Load();
        if (!loaded) {
            return 0;
        }
    }
    int32_t changed = 0;
    if (!palette.isEmpty() && Owner().CurrentPalette() == nullptr) {
        Owner().SetPalette(&palette);
        changed = Owner().RealizePalette();
    }
    Owner().MarkPainted();
    if (changed != 1 && !IsKeptLoaded()) {
        Release();
    }
    return 0;
}
