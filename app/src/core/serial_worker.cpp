/*
 * submit() and run() share a queue under mutex_, and wake_ tells the thread of new jobs.
 */
#include "core/serial_worker.hpp"

namespace zev {

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(mutex_);
        jobs_.clear();
    }
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void SerialWorker::submit(Job job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    wake_.notify_one();
}

void SerialWorker::run(std::stop_token stop) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // The wait gives false only when a stop is requested and the queue is empty, hence the
            // destructor clears the queue first.
            if (!wake_.wait(lock, stop, [&] { return !jobs_.empty(); })) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, so submit() never waits for a job.
        job(stop);
    }
}

}  // namespace zev
