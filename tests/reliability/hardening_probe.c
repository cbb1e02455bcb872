/* Code the hardening flags act on: a stack buffer (stack protector) filled by
 * libc calls that have fortified variants. Built hardened and bare, so the
 * hardening check is seen to pass and to fail. */
#include <stdio.h>
#include <string.h>

__attribute__((visibility("default"))) int hardening_probe(char* out, size_t size, const char* text, size_t n) {
    char buffer[64];
    memcpy(buffer, text, n);
    buffer[sizeof buffer - 1] = '\0';
    return snprintf(out, size, "[%s]", buffer);
}
