#pragma once

class TextString;

// A property sheet of the windowing layer.
class UiPropertySheet {
public:
    virtual ~UiPropertySheet() = default;

    // Sets the sheet's title as it is, without a "Properties for" style prefix.
    virtual void SetPlainTitle(const TextString& title) = 0;
};
