#pragma once
// A coordinate of so many steps of a power-of-two step, as the shortest decimal that reads back as
// its float (what PutDecimal writes of CoordinateOf), worked out in integers. The float is the
// count of steps times a power of two, exactly; the floats that read back as it are those within
// half a unit of its last place on either side (a quarter below a power of two), its own bounds
// with them when its last bit is even. The decimal is the multiple of the coarsest power of ten
// among those, nearest the float, halves to even. A coordinate that the 64-bit sums cannot hold
// goes through PutDecimal.

#include <cstdint>

namespace exporter {

class StepDecimal {
public:
    // step: a power of two.
    explicit StepDecimal(double step);

    // Writes into at least DecimalRoom chars at `at` and returns the end.
    char* Put(char* at, std::int32_t steps) const;

private:
    int exponent_;  // step = 2^exponent_
    float step_;
};

}  // namespace exporter
