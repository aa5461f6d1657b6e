#pragma once

class ExternalFile;
class PathItem;

// A walk over the entries of an ExternalFile's last listing. It stays valid only while that
// listing is unchanged.
class ExternalFileListPosition {
public:
    // Stand on the first found entry / first sub-directory; null when there is none.
    const PathItem* First(const ExternalFile& file);
    const PathItem* FirstDirectory(const ExternalFile& file);
    // The following item; null at the end, and nothing moves once null.
    const PathItem* Next();

    bool IsValid() const { return current != nullptr; }
    const char* GetText() const;  // "" when no item is current

private:
    const PathItem* current = nullptr;
};
