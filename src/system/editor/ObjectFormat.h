#pragma once

#include <string>
#include <vector>

class StoreObjectInterface;
class TextString;

// A display template: literal texts and field references in brackets, each reference with
// optional mappings of a field value (trimmed, upper case) to a replacement:
// "[STATE A=Active I=Inactive] [NAME]".
class ObjectFormat {
public:
    explicit ObjectFormat(const char* text);

    // The literals and the mapped first lines of the referenced fields (created empty when
    // missing); only the literals without an object.
    void Apply(StoreObjectInterface* object, TextString& out) const;

private:
    struct Mapping {
        std::string value;
        std::string replacement;
    };
    struct Element {
        bool isField = false;
        std::string text;
        std::vector<Mapping> mappings;
    };

    void AddField(std::string reference);

    std::vector<Element> elements;
};
