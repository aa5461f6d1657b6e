#pragma once

#include "foundation/TextString.h"

// The error that ends a read or write of XML: its message names the line and position.
// Thrown by value and caught by reference.
class XmlAccessException {
public:
    explicit XmlAccessException(const char* message) : message(message) {}
    virtual ~XmlAccessException() = default;
    XmlAccessException(const XmlAccessException&) = default;
    XmlAccessException& operator=(const XmlAccessException&) = default;

    const TextString& GetMessage() const { return message; }

private:
    TextString message;
};
