/*
 * Reads rtl::Variant arguments: ArrayElement indexes a one-dimensional array counting from its low
 * bound, and ArgumentValues turns any argument into a list of values.
 */
#include "suite/shell/ServiceArguments.h"

namespace shell {

rtl::Variant ArrayElement(const rtl::Variant& array, int index) {
    if (!array.IsArray() || array.DimCount() != 1 || index < 0) return {};
    // With a low bound of 1, index 0 reads position 1.
    const int position = array.LowBound() + index;
    return position <= array.HighBound() ? array[position] : rtl::Variant();
}

std::vector<rtl::Variant> ArgumentValues(const rtl::Variant& argument) {
    if (argument.IsEmptyOrNull()) return {};
    if (!argument.IsArray()) return {argument};
    return argument.Elements();
}

}  // namespace shell
