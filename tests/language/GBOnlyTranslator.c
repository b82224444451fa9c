/* A translator library with the GB-to-Big5 export only: it gives the text back. */
#include <stdbool.h>
#include <stddef.h>

bool GBtoBIG5(const char* text, size_t length, const char** result, size_t* resultLength) {
    *result = text;
    *resultLength = length;
    return true;
}
