#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "language/SyntaxElement.h"

// One alternative of a rule: a sequence of elements, optionally repeated as a whole.
class SyntaxAlternative {
public:
    using Elements = std::vector<std::unique_ptr<SyntaxElement>>;

    const Elements& GetElements() const { return elements; }
    SyntaxElement* GetLastElement() const {
        return elements.empty() ? nullptr : elements.back().get();
    }
    SyntaxElement* AddElement(std::unique_ptr<SyntaxElement> element) {
        elements.push_back(std::move(element));
        return elements.back().get();
    }

    bool IsRepeated() const { return repeat != 0; }
    void MarkRepeated() { repeat = 1; }

private:
    Elements elements;
    uint8_t repeat = 0;
};
