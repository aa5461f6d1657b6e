#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// The numbers the options of one statement give as texts where they size, count or place
// something (a size, a length, a width, a count, a time, a port): each text is all one whole
// number, blanks around it allowed ("2E3" is 2000). Any other text is refused, never read as the
// number it starts with, cut or capped: the statement then does nothing but report the first
// refusal, which names the option and the text, as in
// 'SIZE "12abc" is not a whole number from 0 to 65535' (or "up to 65535" where the lowest is
// that of 32 or 64 bits). An empty text is an option not given: it gives the fallback.
class OptionNumbers {
public:
    int64_t Whole(const TextString& text, const char* name, int64_t low, int64_t high,
                  int64_t fallback = 0);
    // The same for a program option that must give a number once it is named: an empty or blank
    // value is refused too, never taken for the option left out.
    int64_t WholeGiven(const TextString& text, const char* name, int64_t low, int64_t high);
    // A whole number within 32 bits.
    int32_t Whole32(const TextString& text, const char* name, int32_t fallback = 0);
    // A port: a whole number from lowest (0 where it asks for the option's default) to 65535; a
    // number beyond would be cut to another port: 'PORT "70000" is not a whole number from 0 to
    // 65535'. An empty text gives 0.
    int32_t Port(const TextString& text, const char* name, int32_t lowest = 0);
    // The same where the option gives every port of 0 or less its default: any whole number up
    // to 65535, one of 0 or less (however far below) given as 0; 'PORT "70000" is not a whole
    // number up to 65535'.
    int32_t PortDefaultingBelowOne(const TextString& text, const char* name);
    static constexpr int32_t kLargestPort = 65535;
    // The same where the option's reading is atol's: an integer written as digits ("3E1", which
    // atol reads as 3, is refused), as in 'DECIMALS "3E1" is not an integer up to 30'.
    int64_t Integer(const TextString& text, const char* name, int64_t low, int64_t high,
                    int64_t fallback = 0);
    // A whole number of any size ("1.e+036"), for a size compared with what exists.
    double AnySize(const TextString& text, const char* name, double fallback = 0);

    bool IsRefused() const { return refused; }
    const TextString& Refusal() const { return refusal; }

private:
    void Refuse(const TextString& text, const char* name, const char* kind);
    void Refuse(const TextString& text, const char* name, const char* kind, int64_t low,
                int64_t high);

    bool refused = false;
    TextString refusal;
};
