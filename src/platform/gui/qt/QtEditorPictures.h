#pragma once

#include <memory>

#include "platform/gui/DynamicRect.h"
#include "platform/gui/PictureMetrics.h"

class QPainter;

namespace platform {

// The pictures of the object editor's frame shown, measured for its layout and painted on it.
// The window layer names no picture class: the picture library fills this interface, so that
// its includes run down to the window layer and never up.
class QtEditorPictures : public PictureMetrics {
public:
    virtual ~QtEditorPictures() = default;

    // Forgets every picture, so that the next frame reads its files anew.
    virtual void Clear() = 0;
    // Paints the picture of the file, read as FitPicture reads it, into the rectangle. A file
    // that could not be read paints nothing and is not read again until Clear.
    virtual void Paint(const char* file, const char* type, const DynamicRect& rect,
                       QPainter& painter) = 0;
};

// Made by the picture library, which the window host links.
std::unique_ptr<QtEditorPictures> MakeEditorPictures();

}  // namespace platform
