// recovery_writer.h -- keeps a session's recovery copy up to date from a thread of its own.
// A build with one thread only (SKYVANE_ONE_THREAD, the web page) writes from
// a timer of its host instead (platform/host_timer.h), with the same
// interface and the same delay.
//
// The editor's turn hands over the level after each change with update(): a
// copy into a free buffer and an atomic swap, never a wait on the writer.
// The writer takes the newest level about a second after the first change it
// has not written yet (RECOVERY_DELAY), so a copy is at most about a second
// behind, and writes it, or removes the copy when the level holds nothing
// unsaved any more. finish() writes what is left at once and stops.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#if !SKYVANE_ONE_THREAD
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "editor/recovery_file.h"
#include "level/level.h"

constexpr std::chrono::milliseconds RECOVERY_DELAY{1000};

class RecoveryWriter {
public:
    // holds_level: the copy already holds the session's level (a copy taken
    // over by a recovered session), so it counts as kept before any update.
    explicit RecoveryWriter(RecoveryFile file, std::chrono::milliseconds delay = RECOVERY_DELAY,
                            bool holds_level = false);
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // The level after a change, whether it holds changes that the project
    // file last saved or loaded does not, and the name it goes by (for the
    // note; empty when it has none). Never blocks.
    void update(const Level& level, bool unsaved, const std::string& level_name = {});

    // Brings the copy up to date now (written, or removed) and stops the
    // thread; later updates are ignored. True when a copy of the newest level
    // is kept. Safe to call more than once.
    bool finish();

    // Why the state folder refused the first write that failed; given once,
    // nullopt afterwards and while every write succeeds.
    std::optional<std::string> take_failure();

    // Whether the copy on disk holds the newest level handed over (false
    // before any update unless holds_level, after a removal and after a
    // failed write).
    bool copy_kept() const { return kept_.load(); }

    const RecoveryFile& file() const { return file_; }

private:
    struct Slot {
        Level level{};
        bool unsaved = false;
        std::string level_name;
    };
    void write_slot(const Slot& slot);

    RecoveryFile file_;
    std::chrono::milliseconds delay_;
    std::atomic<bool> kept_{false};
#if SKYVANE_ONE_THREAD
    static constexpr int NO_TIMER = -1;
    static void write_later(void* writer);

    Slot pending_;          // the newest level handed over
    bool fresh_ = false;    // pending_ is not written yet
    int timer_ = NO_TIMER;  // the host's timer that writes it
    bool failed_ = false;
    bool failure_taken_ = false;
    std::string failure_;
    bool finished_ = false;
#else
    static constexpr unsigned INDEX_MASK = 3;
    static constexpr unsigned FRESH = 4;  // the middle slot holds a level not yet taken
    static constexpr unsigned STOP = 8;

    void run();
    void take_newest();

    // Three buffers: the turn fills back_, the writer reads front_, and the
    // one in between is swapped with either under one atomic word.
    std::array<Slot, 3> slots_;
    unsigned back_ = 0;
    unsigned front_ = 1;
    std::atomic<unsigned> middle_{2};
    std::atomic<bool> failed_{false};
    bool failure_taken_ = false;

    std::mutex mutex_;  // the writer's wait and the failure text; never taken by update()
    std::condition_variable wake_;
    std::string failure_;
    bool finished_ = false;
    std::thread thread_;
#endif
};
