/*
 * Serves the editor from a picture cache, asking for each picture with the keep flag so that its
 * image outlasts a painting.
 */
#include "documents/pictures/EditorPictureCache.h"

bool EditorPictureCache::FitPicture(const char* file, const char* type, int32_t& width,
                                    int32_t& height) {
    const Picture* picture = cache.Get(file, true, type);
    if (picture == nullptr) {
        return false;
    }
    PictureSize size{width, height};
    picture->FitSize(size);
    width = size.width;
    height = size.height;
    return true;
}

void EditorPictureCache::Paint(const char* file, const char* type,
                               const platform::DynamicRect& rect, QPainter& painter) {
    Picture* picture = cache.Get(file, true, type);
    // Without this test, Paint would itself try to load a picture that failed, at every repaint.
    if (picture != nullptr && picture->IsLoaded()) {
        picture->Paint({rect.x, rect.y, rect.x + rect.width, rect.y + rect.height}, painter);
    }
}

std::unique_ptr<platform::QtEditorPictures> platform::MakeEditorPictures() {
    return std::make_unique<EditorPictureCache>();
}
