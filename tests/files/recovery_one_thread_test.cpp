// The recovery writer of builds with one thread (the web page): the newest
// level waits for the host's timer, changes within the delay make one write,
// finish() writes at once and stops the timer, a failure is told once. The
// host's timer is the test's own, fired by hand.
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "editor/recovery_writer.h"
#include "level/level_format.h"
#include "platform/host_timer.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The calls for later that the writer asked for, in order.
struct LaterCall {
    int id;
    unsigned delay_ms;
    HostTimerCallback callback;
    void* context;
    bool cancelled = false;
};
std::vector<LaterCall> later_calls;

// Runs the calls due (all asked for so far, not cancelled), as the browser would.
int fire_timers()
{
    int fired = 0;
    for (std::size_t i = 0; i < later_calls.size(); ++i) {
        LaterCall call = later_calls[i];
        if (call.cancelled || call.callback == nullptr)
            continue;
        later_calls[i].callback = nullptr;  // a call runs once
        call.callback(call.context);
        ++fired;
    }
    return fired;
}

int pending_timers()
{
    int pending = 0;
    for (const LaterCall& call : later_calls)
        pending += !call.cancelled && call.callback != nullptr;
    return pending;
}

Level level_with_title(const std::string& title)
{
    Level level;
    level.title = title;
    level.author = "";
    level.grid[0][3][4] = 7;
    return level;
}

class OneThreadRecovery : public testing::Test {
protected:
    void SetUp() override
    {
        later_calls.clear();
        file = recovery_file_for(scratch.path() / "state" / "skyvane", scratch.path() / "levels", "20260101-000000-1");
    }

    Bytes copy() const { return read_bytes(file.copy); }

    ScratchFolder scratch{"one-thread-recovery"};
    RecoveryFile file;
};

TEST_F(OneThreadRecovery, ChangesWithinTheDelayMakeOneWriteWhenTheTimerFires)
{
    RecoveryWriter writer(file, 700ms);
    for (int i = 0; i < 50; ++i)
        writer.update(level_with_title("T" + std::to_string(i)), true);
    ASSERT_EQ(later_calls.size(), 1U) << "one timer for the whole batch";
    EXPECT_EQ(later_calls[0].delay_ms, 700U);
    EXPECT_FALSE(fs::exists(file.copy)) << "written before the delay was over";
    EXPECT_FALSE(writer.copy_kept());

    EXPECT_EQ(fire_timers(), 1);
    EXPECT_EQ(copy(), encode_project(level_with_title("T49")));
    EXPECT_TRUE(writer.copy_kept());
    EXPECT_EQ(fire_timers(), 0) << "nothing new, no timer";

    // The next change starts the next delay; all saved removes the copy.
    writer.update(level_with_title("saved"), false);
    EXPECT_EQ(pending_timers(), 1);
    EXPECT_TRUE(fs::exists(file.copy));
    fire_timers();
    EXPECT_FALSE(fs::exists(file.copy));
    EXPECT_FALSE(fs::exists(file.note));
    EXPECT_FALSE(writer.copy_kept());
    EXPECT_EQ(writer.take_failure(), std::nullopt);
}

TEST_F(OneThreadRecovery, FinishWritesAtOnceAndLeavesNoTimer)
{
    {
        RecoveryWriter writer(file, std::chrono::hours(1));
        writer.update(level_with_title("now"), true);
        EXPECT_TRUE(writer.finish());
        EXPECT_EQ(copy(), encode_project(level_with_title("now")));
        EXPECT_EQ(pending_timers(), 0) << "a timer left behind after finish()";
        writer.update(level_with_title("after"), true);  // after finish: ignored
        EXPECT_EQ(pending_timers(), 0);
        EXPECT_TRUE(writer.finish());
    }
    EXPECT_EQ(copy(), encode_project(level_with_title("now")));

    // A writer that goes with its timer pending writes first, and never
    // leaves a timer that would call into it.
    {
        RecoveryWriter writer(file, 1000ms);
        writer.update(level_with_title("gone"), true);
    }
    EXPECT_EQ(pending_timers(), 0);
    EXPECT_EQ(copy(), encode_project(level_with_title("gone")));

    // Nothing handed over: an earlier session's copy is left alone.
    RecoveryWriter idle(file, 20ms);
    EXPECT_FALSE(idle.finish());
    EXPECT_TRUE(fs::exists(file.copy));
}

TEST_F(OneThreadRecovery, AFailureIsToldOnce)
{
    ASSERT_TRUE(write_text(scratch.path() / "state", "not a folder"));
    RecoveryWriter writer(file, 0ms);
    writer.update(level_with_title("one"), true);
    EXPECT_EQ(writer.take_failure(), std::nullopt) << "nothing written yet";
    fire_timers();
    EXPECT_EQ(writer.take_failure(), "Not a directory");
    EXPECT_FALSE(writer.copy_kept());
    writer.update(level_with_title("two"), true);
    EXPECT_FALSE(writer.finish());
    EXPECT_EQ(writer.take_failure(), std::nullopt) << "told once";
}

}  // namespace

// The host's timer, as platform/host_timer.h promises it.
int host_call_later(unsigned delay_ms, HostTimerCallback callback, void* context)
{
    const int id = static_cast<int>(later_calls.size()) + 1;
    later_calls.push_back({id, delay_ms, callback, context});
    return id;
}

void host_cancel_call(int id)
{
    for (LaterCall& call : later_calls)
        if (call.id == id)
            call.cancelled = true;
}
