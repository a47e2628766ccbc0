/* Preloaded into the command by the out-of-memory tests: makes one chosen allocation fail, or
 * the threads the command starts.
 *
 *   SKRIB_FAIL_MALLOC_SIZE=N   the first malloc of exactly N bytes returns NULL
 *   SKRIB_FAIL_CALLOC_COUNT=N  the first calloc of N stroke records (6 bytes each) returns NULL
 *   SKRIB_FAIL_MALLOC_ABOVE=N  every malloc of more than N bytes returns NULL, as under a limit
 *   SKRIB_FAIL_THREAD_FROM=N   every thread start from the Nth on fails with EAGAIN, as when the
 *                              process may start no more
 *   SKRIB_THREAD_LOG=FILE      each thread start, failed or not, appends a line to FILE
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);

static size_t fail_malloc_size, fail_calloc_count, fail_malloc_above, fail_thread_from;
static size_t threads_asked;
static const char* thread_log;

__attribute__((constructor)) static void read_settings(void) {
  const char* m = getenv("SKRIB_FAIL_MALLOC_SIZE");
  const char* c = getenv("SKRIB_FAIL_CALLOC_COUNT");
  if (m) fail_malloc_size = (size_t)strtoull(m, NULL, 10);
  const char* a = getenv("SKRIB_FAIL_MALLOC_ABOVE");
  if (c) fail_calloc_count = (size_t)strtoull(c, NULL, 10);
  if (a) fail_malloc_above = (size_t)strtoull(a, NULL, 10);
  const char* t = getenv("SKRIB_FAIL_THREAD_FROM");
  if (t) fail_thread_from = (size_t)strtoull(t, NULL, 10);
  thread_log = getenv("SKRIB_THREAD_LOG");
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

typedef int (*thread_start_fn)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                   void* arg) {
  if (thread_log) {
    const int fd = open(thread_log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      (void)!write(fd, "thread\n", 7);
      close(fd);
    }
  }
  if (fail_thread_from != 0 && ++threads_asked >= fail_thread_from) return EAGAIN;
  const thread_start_fn real = (thread_start_fn)dlsym(RTLD_NEXT, "pthread_create");
  return real(thread, attr, start, arg);
}
