#pragma once

#include "documents/DocElement.h"

// Base of all start and end marks.
class DocRangeMark : public DocElement {
public:
    DocRangeMark(int32_t kind, int role) : DocElement(kind), role_(role) {}

    int GetMarkRole() const override { return role_; }
    DocElement* GetPartner() const override { return partner_; }
    void SetPartner(DocElement* partner) override { partner_ = partner; }

private:
    int32_t role_;
    DocElement* partner_ = nullptr;  // not owned
};
