#pragma once
// Answers that a test hands out one by one to a probe running on another thread: ask() waits
// until the test has handed out the next answer (answer()) and takes it. For checks that must
// answer late, at a moment the test chooses.
#include <condition_variable>
#include <deque>
#include <mutex>

namespace zeltest {

template <class T>
class AnswerGate {
  public:
    T ask() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return !answers_.empty(); });
        T a = std::move(answers_.front());
        answers_.pop_front();
        return a;
    }
    void answer(T a) {
        {
            std::lock_guard lock(m_);
            answers_.push_back(std::move(a));
        }
        cv_.notify_all();
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<T> answers_;
};

}  // namespace zeltest
