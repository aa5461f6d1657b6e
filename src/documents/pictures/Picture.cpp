/*
 * Releasing also clears the loaded mark, so a later Paint loads again.
 */
#include "documents/pictures/Picture.h"

Picture::Picture(PictureCache& owner, const char* name, uint32_t flags)
    : name(name), owner(owner), flags(flags) {}

void Picture::Release() {
    loaded = false;
    palette.clear();
}
