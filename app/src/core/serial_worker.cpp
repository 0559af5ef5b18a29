#include "core/serial_worker.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zev {

struct SerialWorker::Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool started = false;
    bool stopping = false;

    static void run(std::shared_ptr<Queue> self) {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(self->mutex);
                self->wake.wait(lock, [&] { return self->stopping || !self->jobs.empty(); });
                if (self->stopping) return;
                job = std::move(self->jobs.front());
                self->jobs.pop_front();
            }
            job();
        }
    }
};

SerialWorker::SerialWorker() : queue_(std::make_shared<Queue>()) {}

SerialWorker::~SerialWorker() {
    std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
    queue_->jobs.clear();
    queue_->wake.notify_all();
}

void SerialWorker::submit(Job job) {
    std::lock_guard lock(queue_->mutex);
    queue_->jobs.push_back(std::move(job));
    if (!queue_->started) {
        queue_->started = true;
        std::thread(Queue::run, queue_).detach();
    }
    queue_->wake.notify_one();
}

}  // namespace zev
