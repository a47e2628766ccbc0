/* Preloaded into the command by the out-of-memory tests: makes one chosen allocation fail.
 *
 *   SKRIB_FAIL_MALLOC_SIZE=N   the first malloc of exactly N bytes returns NULL
 *   SKRIB_FAIL_CALLOC_COUNT=N  the first calloc of N stroke records (6 bytes each) returns NULL
 *   SKRIB_FAIL_MALLOC_ABOVE=N  every malloc of more than N bytes returns NULL, as under a limit
 */
#include <stddef.h>
#include <stdlib.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);

static size_t fail_malloc_size, fail_calloc_count, fail_malloc_above;

__attribute__((constructor)) static void read_settings(void) {
  const char* m = getenv("SKRIB_FAIL_MALLOC_SIZE");
  const char* c = getenv("SKRIB_FAIL_CALLOC_COUNT");
  if (m) fail_malloc_size = (size_t)strtoull(m, NULL, 10);
  const char* a = getenv("SKRIB_FAIL_MALLOC_ABOVE");
  if (c) fail_calloc_count = (size_t)strtoull(c, NULL, 10);
  if (a) fail_malloc_above = (size_t)strtoull(a, NULL, 10);
}

void* malloc(size_t size) {
  if (fail_malloc_size != 0 && size == fail_malloc_size) {
    fail_malloc_size = 0;
    return NULL;
  }
  if (fail_malloc_above != 0 && size > fail_malloc_above) return NULL;
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  if (fail_calloc_count != 0 && count == fail_calloc_count && size == 6) {
    fail_calloc_count = 0;
    return NULL;
  }
  return __libc_calloc(count, size);
}
