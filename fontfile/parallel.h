// Independent jobs on several threads: the one way the libraries spread work over the cores.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace fontfile {

// Calls job(k) for every k below n, on up to `threads` threads (this one among them, and never
// more than the machine has cores; 0 asks for one a core). Each job must touch only what is its
// own; which thread runs which job varies, so the results must not depend on it. A thread that
// cannot be started leaves its share to the others, down to this thread alone. A job that throws
// (out of memory) stops the jobs not yet begun, and the first exception is thrown here once every
// thread has ended, rather than ending the process.
template <class Job>
void for_each_job(size_t n, size_t threads, const Job& job) {
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  threads = std::min({threads == 0 ? cores : threads, n, cores});
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto work = [&] {
    for (size_t k; (k = next.fetch_add(1)) < n;) {
      try {
        job(k);
      } catch (...) {
        const std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
        next.store(n);
      }
    }
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  work();
  for (std::thread& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace fontfile
