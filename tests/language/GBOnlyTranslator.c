/* A translator library with the GB-to-Big5 export only: it gives the text back. */
#include <stdbool.h>
#include <stddef.h>

bool GBtoBIG5(const char* text, size_t length, void (*sink)(void*, const char*, size_t), void* context) {
    sink(context, text, length);
    return true;
}
