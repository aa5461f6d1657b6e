#pragma once

#include <cstddef>
#include <string>

// The Base64 encoder of one MIME part. The stream is continuous across Add calls: the output
// lines (72 characters) do not follow the input's lines. A text encoder puts CR LF after every
// piece it is given, so that the line ends travel inside the encoded stream.
class MailEncoder {
public:
    explicit MailEncoder(bool binary) : binary(binary) {}

    void Reset();
    const char* GetEncodingName() const { return "BASE64"; }
    void Add(const char* bytes, size_t length);
    // Encodes what is left, appends the output lines (each with CR LF) to the target and
    // starts over.
    void Finish(std::string& target);

private:
    void Encode(const char* bytes, size_t length);
    void EncodeGroup(const unsigned char* group, size_t count);

    bool binary;
    std::string output;
    size_t lineLength = 0;
    bool hasLine = false;
    std::string carry;
};
