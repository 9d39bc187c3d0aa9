// recovery_writer.cpp -- the recovery copy, written from a thread of its own.
#include "editor/recovery_writer.h"

#include <utility>

// The thread starts here, in the initializer list. thread_ is declared last in the class, so the
// slots, middle_, the mutex and the condition variable that run() uses already exist when it
// begins. kept_ starts as holds_level.
RecoveryWriter::RecoveryWriter(RecoveryFile file, std::chrono::milliseconds delay, bool holds_level)
    : file_(std::move(file)), delay_(delay), kept_(holds_level), thread_([this] { run(); })
{}

RecoveryWriter::~RecoveryWriter() { finish(); }

void RecoveryWriter::update(const Level& level, bool unsaved, const std::string& level_name)
{
    // After finish() the thread has been joined, so nothing would ever write this slot; the update
    // is dropped.
    if (finished_)
        return;
    Slot& slot = slots_[back_];
    slot.level = level;
    slot.unsaved = unsaved;
    slot.level_name = level_name;
    // Hands back_ over as the new middle slot, marked FRESH, and keeps any STOP already set. The
    // old middle slot becomes the next back_. Example: back_ 0 and middle 2 give middle 0|FRESH
    // and back_ 2. The writer never reads the slot the turn is filling.
    unsigned middle = middle_.load(std::memory_order_relaxed);
    while (!middle_.compare_exchange_weak(middle, back_ | FRESH | (middle & STOP), std::memory_order_acq_rel,
                                          std::memory_order_relaxed)) {}
    back_ = middle & INDEX_MASK;
    middle_.notify_one();
}

bool RecoveryWriter::finish()
{
    if (!finished_) {
        finished_ = true;
        // STOP wakes the atomic wait in run(). The empty lock below covers the timed wait on
        // wake_.
        middle_.fetch_or(STOP, std::memory_order_acq_rel);
        middle_.notify_all();
        {
            // Taken and let go so that the writer is either before its check
            // of STOP or already waiting when the notification comes.
            const std::lock_guard<std::mutex> lock(mutex_);
        }
        wake_.notify_all();
        // The writer sees STOP, writes any FRESH slot once more and returns, so kept_ reflects the
        // newest level.
        thread_.join();
    }
    return kept_.load();
}

std::optional<std::string> RecoveryWriter::take_failure()
{
    // The acquire read pairs with the release in write_slot, so the text read under the mutex is
    // the one set before failed_.
    if (failure_taken_ || !failed_.load(std::memory_order_acquire))
        return std::nullopt;
    failure_taken_ = true;
    const std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

void RecoveryWriter::run()
{
    for (;;) {
        unsigned seen = middle_.load(std::memory_order_acquire);
        // Sleeps on the atomic until update() marks a slot FRESH or finish() sets STOP.
        while ((seen & (FRESH | STOP)) == 0) {
            middle_.wait(seen, std::memory_order_acquire);
            seen = middle_.load(std::memory_order_acquire);
        }
        if ((seen & STOP) == 0) {
            // Changes that come within the delay are written together.
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_for(lock, delay_, [this] { return (middle_.load(std::memory_order_acquire) & STOP) != 0; });
        }
        // Rereads the word after the delay, so any updates that came in the meantime are taken as
        // one.
        const unsigned now = middle_.load(std::memory_order_acquire);
        if ((now & FRESH) != 0) {
            take_newest();
            write_slot(slots_[front_]);
        }
        if ((now & STOP) != 0)
            return;
    }
}

void RecoveryWriter::take_newest()
{
    unsigned middle = middle_.load(std::memory_order_relaxed);
    // Swaps front_ into the middle and clears FRESH without losing STOP.
    while (!middle_.compare_exchange_weak(middle, front_ | (middle & STOP), std::memory_order_acq_rel,
                                          std::memory_order_relaxed)) {}
    front_ = middle & INDEX_MASK;
}

void RecoveryWriter::write_slot(const Slot& slot)
{
    const Result<void> done = update_recovery_copy(file_, slot.level, slot.unsaved, slot.level_name);
    // True only when a level with unsaved changes was written. A removal or a failure leaves it
    // false.
    kept_.store(slot.unsaved && done.ok());
    if (done)
        return;
    const std::lock_guard<std::mutex> lock(mutex_);
    // Only the first failure's text is kept.
    if (failure_.empty())
        failure_ = done.why();
    failed_.store(true, std::memory_order_release);
}
