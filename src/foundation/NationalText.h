#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "foundation/TextString.h"

class UiCommandUpdate;
class UiMenu;
class UiPropertyPage;
class UiPropertySheet;
class UiWindow;

// A user-visible text that a national text file can translate while the program runs. The object
// keeps its default text, trimmed of white space, as its key; loading a file sets the current
// text of every object whose key the file names, and saving writes the keys (and, on request,
// the current texts) as a file for translators.
//
// Every object is registered in one process-wide registry, made by the first object and deleted
// with the last. Objects are usually static; an object may also be destroyed earlier, which takes
// it out of the registry.
//
// National text file: UTF-8 text lines; "> key" starts an entry, "= translation" gives its text
// (an empty translation keeps the key as the text). Backslash escapes \r, \n, \t and \\ stand for
// carriage return, line feed, tab and backslash.
class NationalText {
public:
    // The program's string table: the text with a given id (empty when there is none).
    using StringTable = std::function<TextString(int32_t id)>;

    explicit NationalText(const char* text);
    NationalText(int32_t id, const char* text);
    // Waits for its text from the program's string table (LoadResourceTexts).
    explicit NationalText(int32_t id);
    ~NationalText();

    NationalText(const NationalText&) = delete;
    NationalText& operator=(const NationalText&) = delete;

    const TextString& GetText() const { return text; }
    TextString& CopyText(TextString& out) const;
    const TextString& GetKey() const { return key; }
    // Line index (from 0; lines end in a line feed) of the current text; true when not empty.
    bool GetLine(int index, TextString& out) const;

    void SetMenuItemText(UiCommandUpdate& update) const;
    void SetMenuText(UiMenu* menu, int position) const;
    // Follows the positions a, b, c, d through the window's menu bar: the first negative
    // position ends the path, the position before it names the item.
    void SetWindowMenuText(UiWindow& window, int a, int b, int c, int d) const;
    // As SetWindowMenuText for the frame two parent levels above a multiple-document child.
    void SetFrameMenuText(UiWindow* window, int a, int b, int c, int d) const;
    void SetPageTitle(UiPropertyPage& page) const;
    void SetSheetTitle(UiPropertySheet& sheet) const;

    // Gives text to every object whose key equals key; returns how many there were.
    static int SetTextByKey(const char* key, const char* text);
    // Every object's text becomes its key.
    static void ResetTexts();
    // Returns the status text, "OK" or an error message, valid until the next file operation.
    // Unmatched receives the file's keys that no object has and entries without a translation,
    // missing the keys of objects that the file did not set; each key followed by "\r\n".
    static const char* LoadTextFile(const char* path, TextString* unmatched, TextString* missing);
    static const char* SaveTextFile(const char* path, bool withTexts);
    // Once per process: the objects made from an id alone get their texts from the table. The
    // table is called with the registry locked, so it must not use national texts itself.
    static void LoadResourceTexts(const StringTable& table);
    static NationalText* FindById(int32_t id);
    // Line 1 of the text of the object with this id, cut to fit a tool tip's buffer with its
    // terminating zero; false when there is no such object or the line is empty.
    static bool FillToolTip(std::array<char, 80>& tipText, int32_t id);
    // Of a window in a multiple-document frame: whether the frame's active child is maximized.
    static bool IsActiveChildMaximized(UiWindow& window);

private:
    friend class NationalTextList;

    // Joins the registry with the text; without one, waits for the string table when asked to.
    void Register(const char* text, bool waitForResource);

    int32_t id = 0;
    bool changed = false;
    TextString text;
    TextString key;
};
