#pragma once

#include <QList>
#include <QRgb>
#include <cstdint>
#include <forward_list>
#include <memory>

#include "documents/pictures/Picture.h"

// The pictures that script-built windows show, one per file name, the newest first. Used on
// the thread that owns the windows; not locked.
class PictureCache {
public:
    PictureCache() = default;
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture of the file (names compared without regard to case). A known picture gets
    // the keep flag as its only flag, so a failed one is tried again; a new one is made when
    // the file exists and its type (the type text, else the name's extension) is BMP, DIB,
    // EMF or WMF, and loaded at once when kept. Null otherwise.
    Picture* Get(const char* name, bool keep, const char* type);
    void Clear();
    // None also clears the painted mark.
    void SetPalette(const QList<QRgb>* palette);
    // Palettes change no system colours on the displays served here: always 0.
    int32_t RealizePalette() { return 0; }
    void MarkPainted() { painted = true; }

    const QList<QRgb>* CurrentPalette() const { return currentPalette; }
    bool IsPainted() const { return painted; }

private:
    std::forward_list<std::unique_ptr<Picture>> pictures;
    const QList<QRgb>* currentPalette = nullptr;  // a picture's
    bool painted = false;
};
