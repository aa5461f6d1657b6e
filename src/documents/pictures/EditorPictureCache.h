#pragma once

#include "documents/pictures/PictureCache.h"
#include "platform/gui/qt/QtEditorPictures.h"

// The object editor's pictures from a picture cache, which keeps every picture it reads
// loaded until it is cleared.
class EditorPictureCache final : public platform::QtEditorPictures {
public:
    bool FitPicture(const char* file, const char* type, int32_t& width, int32_t& height) override;
    void Clear() override { cache.Clear(); }
    void Paint(const char* file, const char* type, const platform::DynamicRect& rect,
               QPainter& painter) override;

private:
    PictureCache cache;
};
