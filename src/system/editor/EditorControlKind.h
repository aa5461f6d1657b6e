#pragma once

#include <cstdint>

// The kinds of editor controls (one bit each, so that a lookup can name several) and their
// flags, shared by the definition reader and the INPUT dialog.
namespace editor {

constexpr int32_t kSpace = 1;
constexpr int32_t kText = 2;
constexpr int32_t kTextField = 4;
constexpr int32_t kButton = 8;
constexpr int32_t kEdit = 16;
constexpr int32_t kSelectChild = 32;
constexpr int32_t kDropDown = 64;
constexpr int32_t kRadio = 128;
constexpr int32_t kList = 256;
constexpr int32_t kCombo = 512;
constexpr int32_t kFlag = 1024;
constexpr int32_t kImage = 2048;
// The kinds are the twelve lowest bits, one each.
static_assert((kSpace | kText | kTextField | kButton | kEdit | kSelectChild | kDropDown | kRadio |
               kList | kCombo | kFlag | kImage) == 0xFFF &&
              kSpace + kText + kTextField + kButton + kEdit + kSelectChild + kDropDown + kRadio +
                      kList + kCombo + kFlag + kImage ==
                  0xFFF);

constexpr uint32_t kCenter = 0x1;
constexpr uint32_t kRight = 0x2;
constexpr uint32_t kBoxFirst = 0x4;
constexpr uint32_t kNumber = 0x8;
constexpr uint32_t kPassword = 0x10;
constexpr uint32_t kReadOnly = 0x20;
constexpr uint32_t kDefault = 0x40;
constexpr uint32_t kFile = 0x80;
constexpr uint32_t kNoCase = 0x100;
constexpr uint32_t kMultipleSelection = 0x200;
constexpr uint32_t kRadioButtons = 0x400;
constexpr uint32_t kListBox = 0x800;
constexpr uint32_t kComboBox = 0x1000;
constexpr uint32_t kLabelled = 0x2000;
constexpr uint32_t kMultiLine = 0x4000;
constexpr uint32_t kAlign = 0x8000;
constexpr uint32_t kChildren = 0x10000;
constexpr uint32_t kFieldValues = 0x20000;
constexpr uint32_t kUpperCase = 0x40000;
constexpr uint32_t kAsIs = 0x80000;

}  // namespace editor
