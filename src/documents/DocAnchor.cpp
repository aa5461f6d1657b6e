#include "documents/DocAnchor.h"

void DocAnchor::SetName(const char* name) {
    name_.Assign(name);
    if (firstName_.IsEmpty()) {
        firstName_.Assign(name);
    }
}

std::unique_ptr<DocElement> DocAnchor::Clone() const {
    auto copy = std::make_unique<DocAnchor>(GetMarkRole());
    copy->name_ = name_;
    copy->alias_ = alias_;
    copy->firstName_ = firstName_;
    copy->targetFile_ = targetFile_;
    copy->targetAnchor_ = targetAnchor_;
    return copy;
}
