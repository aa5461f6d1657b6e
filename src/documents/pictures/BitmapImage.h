#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

#include "documents/pictures/BitmapBlock.h"

// The bitmap drawn into an RGB image, top row first; a null image for a bitmap without pixels.
// Pixels that name no colour of the table are black; pixels that a compressed bitmap leaves
// out have the table's first colour.
QImage BitmapImage(const BitmapBlock& bitmap);

// The colour table as a palette; false (and an empty palette) when the bitmap has none.
bool CreateBitmapPalette(const BitmapBlock& bitmap, QList<QRgb>& palette);

class QPainter;
struct PictureRect;

// Copies the source rectangle of the image into the target, stretched when their sizes differ;
// the number of rows drawn (0 for a null image).
int32_t PaintBitmap(QPainter& painter, const PictureRect& target, const QImage& image,
                    const PictureRect& source);
