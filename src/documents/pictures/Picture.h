#pragma once

#include <QList>
#include <QRgb>
#include <cstdint>

#include "documents/pictures/PictureRect.h"
#include "foundation/TextString.h"

class PictureCache;
class QPainter;

// A picture file of the cache. Its content is loaded when first needed and, unless the picture
// is kept loaded, given back after every painting.
class Picture {
public:
    static constexpr uint32_t kKeepLoaded = 1;
    static constexpr uint32_t kLoadFailed = 2;

    Picture(PictureCache& owner, const char* name, uint32_t flags);
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Frees the content and the palette.
    virtual void Release();
    virtual ~Picture() = default;
    // Paints the picture centred into the rectangle at the largest size that keeps its shape;
    // 0 when it could not be painted.
    virtual int32_t Paint(const PictureRect& rect, QPainter& painter) = 0;
    // The colours the picture needs; null when it has none.
    virtual const QList<QRgb>* GetPalette() const { return nullptr; }
    // Shrinks the size to the picture's shape; the base leaves it as it is.
    virtual void FitSize(PictureSize& /*size*/) const {}
    // Loads the content unless it is loaded or a load failed.
    virtual void Load() = 0;

    const char* GetName() const { return name.GetText(); }
    uint32_t GetFlags() const { return flags; }
    void SetFlags(uint32_t flags) { this->flags = flags; }
    bool IsKeptLoaded() const { return (flags & kKeepLoaded) != 0; }
    bool HasFailed() const { return (flags & kLoadFailed) != 0; }
    bool IsLoaded() const { return loaded; }

protected:
    PictureCache& Owner() const { return owner; }
    void MarkFailed() { flags |= kLoadFailed; }

    bool loaded = false;
    QList<QRgb> palette;

private:
    TextString name;
    PictureCache& owner;
    uint32_t flags;
};
