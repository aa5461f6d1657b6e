#pragma once

class TextString;

// A page of a property sheet or wizard in the windowing layer.
class UiPropertyPage {
public:
    virtual ~UiPropertyPage() = default;

    // Gives the page this title and makes it show its own title rather than its template's.
    virtual void SetOwnTitle(const TextString& title) = 0;
};
