// Independent jobs on several threads: the one way the libraries spread work over the cores.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace formats {

// Calls job(k) for every k below n, on up to `threads` threads (this one among them, and never
// more than the machine has cores). Each job must touch only what is its own; which thread runs
// which job varies, so the results must not depend on it. A thread that cannot be started
// leaves its share to the others.
template <class Job>
void for_each_job(size_t n, size_t threads, const Job& job) {
  threads = std::min({threads, n, size_t{std::max(1u, std::thread::hardware_concurrency())}});
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k; (k = next.fetch_add(1)) < n;) job(k);
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& t : helpers) t.join();
}

}  // namespace formats
