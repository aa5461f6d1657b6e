/*
 * Copies both spellings of a name and builds its named mutex from the first.
 */
#include "system/SerializationObject.h"

SerializationObject::SerializationObject(const TextString& name, const TextString& givenName)
    : name(name),
      givenName(givenName),
      mutex(std::string_view(name.GetText(), static_cast<size_t>(name.GetLength()))) {}
