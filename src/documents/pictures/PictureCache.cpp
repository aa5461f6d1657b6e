/*
 * Finds pictures by name and makes missing ones. Get searches the list first, and only for an
 * unknown name checks the file and picks a class by type. The cache owns the pictures, so the
 * pointers it gives out last until Clear.
 */
#include "documents/pictures/PictureCache.h"

#include <QString>
#include <cstring>

#include "documents/pictures/BitmapPicture.h"
#include "documents/pictures/MetafilePicture.h"
#include "documents/pictures/PictureFile.h"

namespace {

bool SameText(const char* a, const char* b) {
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<Picture> MakePicture(PictureCache& cache, const char* name, uint32_t flags,
                                     const char* type) {
    if (type == nullptr || *type == '\0') {
        // The last dot counts: "a.b.bmp" gives "bmp". A name without one gives an empty type,
        // which matches no class.
        const char* dot = std::strrchr(name, '.');
        type = dot == nullptr ? "" : dot + 1;
    }
    if (SameText(type, "BMP") || SameText(type, "DIB")) {
        return std::make_unique<BitmapPicture>(cache, name, flags);
    }
    if (SameText(type, "EMF")) {
        return std::make_unique<MetafilePicture>(cache, name, flags, true);
    }
    if (SameText(type, "WMF")) {
        return std::make_unique<MetafilePicture>(cache, name, flags, false);
    }
    return nullptr;
}

}  // namespace

Picture* PictureCache::Get(const char* name, bool keep, const char* type) {
    const uint32_t flags = keep ? Picture::kKeepLoaded : 0;
    for (const std::unique_ptr<Picture>& picture : pictures) {
        if (SameText(picture->GetName(), name)) {
            // Replaces the flags whole, so the latest caller decides whether the picture is kept.
            picture->SetFlags(flags);
            return picture.get();
        }
    }
    if (!PictureFile::Exists(name)) {
        return nullptr;
    }
    std::unique_ptr<Picture> picture = MakePicture(*this, name, flags, type);
    if (picture == nullptr) {
        return nullptr;
    }
    Picture* made = picture.get();
    pictures.push_front(std::move(picture));
    if (keep) {
        made->Load();
    }
    return made;
}

void PictureCache::Clear() {
    // Dropped first, since the current palette belongs to one of the pictures destroyed next.
    SetPalette(nullptr);
    pictures.clear();
}

void PictureCache::SetPalette(const QList<QRgb>* palette) {
    currentPalette = palette;
    if (palette == nullptr) {
        painted = false;
    }
}
