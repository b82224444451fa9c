#pragma once
// Reading the variant arguments the module passes to the shell's services.

#include "platform/rtl/Variant.h"

#include <vector>

namespace shell {

// The element of a one-dimensional array at a position counted from its low
// bound; empty when the value is no such array or is shorter.
rtl::Variant ArrayElement(const rtl::Variant& array, int index);

// The values of an argument that is an array (its elements), a single value
// (itself) or empty or null (none).
std::vector<rtl::Variant> ArgumentValues(const rtl::Variant& argument);

}  // namespace shell
