// recovery_writer_one_thread.cpp -- the recovery copy, written from a timer
// of the host, for builds with one thread only (the web page). Same promise
// as the thread's: at most about a second behind, changes within the delay
// written together.
#include <utility>

#include "editor/recovery_writer.h"
#include "platform/host_timer.h"

RecoveryWriter::RecoveryWriter(RecoveryFile file, std::chrono::milliseconds delay, bool holds_level)
    : file_(std::move(file)), delay_(delay), kept_(holds_level)
{}

RecoveryWriter::~RecoveryWriter() { finish(); }

void RecoveryWriter::update(const Level& level, bool unsaved, const std::string& level_name)
{
    if (finished_)
        return;
    pending_.level = level;
    pending_.unsaved = unsaved;
    pending_.level_name = level_name;
    fresh_ = true;
    if (timer_ == NO_TIMER)
        timer_ = host_call_later(static_cast<unsigned>(delay_.count()), write_later, this);
}

void RecoveryWriter::write_later(void* writer)
{
    auto* self = static_cast<RecoveryWriter*>(writer);
    self->timer_ = NO_TIMER;
    if (self->fresh_) {
        self->fresh_ = false;
        self->write_slot(self->pending_);
    }
}

bool RecoveryWriter::finish()
{
    if (!finished_) {
        finished_ = true;
        if (timer_ != NO_TIMER) {
            host_cancel_call(timer_);
            timer_ = NO_TIMER;
        }
        if (fresh_) {
            fresh_ = false;
            write_slot(pending_);
        }
    }
    return kept_.load();
}

std::optional<std::string> RecoveryWriter::take_failure()
{
    if (failure_taken_ || !failed_)
        return std::nullopt;
    failure_taken_ = true;
    return failure_;
}

void RecoveryWriter::write_slot(const Slot& slot)
{
    const Result<void> done = update_recovery_copy(file_, slot.level, slot.unsaved, slot.level_name);
    kept_.store(slot.unsaved && done.ok());
    if (done)
        return;
    if (failure_.empty())
        failure_ = done.why();
    failed_ = true;
}
