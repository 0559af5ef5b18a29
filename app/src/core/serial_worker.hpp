// One background thread that runs jobs one at a time, in the order they were submitted.
#pragma once

#include <functional>
#include <memory>

namespace zev {

class SerialWorker {
  public:
    using Job = std::function<void()>;

    SerialWorker();
    // Never waits for a running job: the thread finishes it on its own and then ends.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // The thread starts with the first job.
    void submit(Job job);

  private:
    struct Queue;
    std::shared_ptr<Queue> queue_;
};

}  // namespace zev
