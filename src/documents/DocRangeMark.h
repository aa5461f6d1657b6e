#pragma once

#include "documents/DocElement.h"

// Base of all start and end marks.
class DocRangeMark : public DocElement {
public:
    DocRangeMark(int32_t kind, int role) : DocElement(kind), role(role) {}

    int GetMarkRole() const override { return role; }
    DocElement* GetPartner() const override { return partner; }
    void SetPartner(DocElement* partner) override { this->partner = partner; }

private:
    int32_t role;
    DocElement* partner = nullptr;  // not owned
};
