// The libraries' one way to run jobs on threads: every job once, whatever the threads, and a job
// that throws is an exception for the caller rather than the end of the process.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <vector>

#include "fontfile/parallel.h"

namespace {

TEST(Parallel, EveryJobRunsOnceOnAnyNumberOfThreads) {
  for (const size_t threads : {0u, 1u, 3u, 64u}) {
    std::vector<std::atomic<int>> runs(1000);
    fontfile::for_each_job(runs.size(), threads, [&](size_t k) { ++runs[k]; });
    for (size_t k = 0; k < runs.size(); ++k) ASSERT_EQ(runs[k].load(), 1) << threads << "/" << k;
  }
  fontfile::for_each_job(0, 4, [](size_t) { FAIL() << "no job to run"; });
}

TEST(Parallel, AJobThatThrowsIsThrownToTheCallerOnceEveryThreadHasEnded) {
  for (const size_t threads : {1u, 4u}) {
    std::atomic<int> begun{0};
    EXPECT_THROW(fontfile::for_each_job(10000, threads,
                                        [&](size_t k) {
                                          ++begun;
                                          if (k % 97 == 13) throw std::bad_alloc();
                                        }),
                 std::bad_alloc);
    EXPECT_LT(begun.load(), 10000) << "the jobs not yet begun are left";
  }
}

}  // namespace
