// One background thread that runs jobs one at a time, in the order they were submitted.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace zev {

class SerialWorker {
  public:
    // A job watches the token and ends early once a stop has been requested.
    using Job = std::function<void(std::stop_token)>;

    SerialWorker() = default;
    // Drops the jobs that have not started, asks the running one to stop and waits for the
    // thread to end: nothing of the thread outlives the worker, its thread-local state
    // included. A job that honours the token keeps this short.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // The thread starts with the first job.
    void submit(Job job);

  private:
    void run(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Job> jobs_;
    std::jthread thread_;  // last: it ends before the members it uses
};

}  // namespace zev
