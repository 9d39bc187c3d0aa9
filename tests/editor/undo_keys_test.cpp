// Ctrl+Z and Ctrl+Y through the editor's real loop: every kind of command is
// one step that undo takes back exactly and redo does again, the view goes
// where the step happened, and what is no step; the line that says what F2
// and F3 came to, and the window title.
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "editor/file_commands.h"
#include "editor/recovery_commands.h"
#include "editor/screen_layout.h"
#include "editor/unsaved_work.h"
#include "level/project_file.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/model_print.h"

namespace {

namespace fs = std::filesystem;

// From the fixture's busy session: stage 2 of 3, the cursor at column 20 of a
// 40-column stage in a view scrolled to column 10, tile 34 selected.
class UndoKeys : public EditorTest {
protected:
    std::size_t undo_count() const { return editor.work.history.undo_count(); }
    StepPlace view() const { return place_of(editor_state); }
};

// What L.OBJ holds: two stages of tile 99.
void write_loadable_level()
{
    Level loaded;
    loaded.stage_count = 2;
    loaded.title = "NEW";
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < GRID_COLUMNS; ++c)
            loaded.grid[s][c].fill(99);
    ASSERT_TRUE(save_level_as(loaded, "L").ok());
}

struct StepCase {
    const char* kind;
    const char* keys;
    const char* moves_before = "";  // no step: where the step happens
};

const StepCase STEP_CASES[] = {
    {"place a tile", "Space"},
    {"place a tile with its partner", "Space", "d d s s s s"},
    {"clear a cell", "Del"},
    {"fill a row", "l"},
    {"stamp a brush", "0"},
    {"type a letter", "H"},
    {"type a mark at the last column", "?", "End"},
    {"widen", "+"},
    {"narrow", "-"},
    {"widen by moving right", "Right", "End"},
    {"widen by paging right", "PgUp", "End"},
    {"time up", "z"},
    {"time down", "u"},
    {"next task", "t"},
    {"insert a stage", "F6"},
    {"delete a stage", "F5"},
    {"drop the last stage", "F9"},
    {"add a stage", "F10"},
    {"title and author", "F1 \"NEW TITLE\" Enter \"SOMEONE\" Enter"},
    {"load a level", "F3 \"L\" Enter"},
};

TEST_F(UndoKeys, EveryCommandIsOneStepUndoneAndRedoneExactly)
{
    write_loadable_level();
    for (const StepCase& c : STEP_CASES) {
        SCOPED_TRACE(c.kind);
        set_busy_model();
        const Level start = level;
        run_keys(std::string(c.moves_before) + " " + c.keys);
        const Level after = level;
        const StepPlace after_view = view();
        ASSERT_NE(after, start) << "the keys changed nothing";
        EXPECT_EQ(undo_count(), 1u);

        set_busy_model();
        run_keys(c.moves_before);
        const StepPlace start_view = view();
        run_keys(std::string(c.keys) + " Ctrl+Z");
        EXPECT_EQ(level, start);
        EXPECT_EQ(view(), start_view) << "undo shows where the step happened";
        EXPECT_EQ(undo_count(), 0u);
        run_keys("Ctrl+Z");
        EXPECT_EQ(level, start) << "nothing more to undo";

        run_keys("Ctrl+Y");
        EXPECT_EQ(level, after);
        EXPECT_EQ(view(), after_view);
        run_keys("Ctrl+Y");
        EXPECT_EQ(level, after) << "nothing more to redo";
    }
}

TEST_F(UndoKeys, MovesSavesAndCommandsThatChangeNothingAreNoSteps)
{
    set_busy_model();
    run_keys("Left Up Down Home End PgDn F7 F8 a d w s 8 9 h F4 Ins ext:0x1A ext:0x19");
    EXPECT_EQ(undo_count(), 0u);
    // The extended keys of scan codes 26 and 25 are no Ctrl+Z or Ctrl+Y.
    run_keys("Space ext:0x1A");
    EXPECT_EQ(undo_count(), 1u);
    run_keys("Ctrl+Z ext:0x19");
    EXPECT_EQ(editor.work.history.redo_count(), 1u);

    // A save is no step and keeps the history; placing the same tile twice,
    // or narrowing at 16 columns, changes nothing.
    set_busy_model();
    const Level start = level;
    run_keys("Space Space F2 \"S\" Enter");
    EXPECT_EQ(undo_count(), 1u);
    run_keys("F8 -*31");
    EXPECT_EQ(undo_count(), 25u) << "24 narrowings from 40 columns; at 16 columns '-' changes nothing";
    run_keys("Ctrl+Z*25");
    EXPECT_EQ(level, start);
}

TEST_F(UndoKeys, InsideAPromptCtrlZIsIgnoredAndThePromptsAreOneStep)
{
    set_busy_model();
    const Level start = level;
    run_keys("F1 \"A\" Ctrl+Z Ctrl+Y \"B\" Enter \"C\" Enter");
    EXPECT_EQ(level.title, "AB");
    EXPECT_EQ(level.author, "C");
    EXPECT_EQ(undo_count(), 1u);
    run_keys("Ctrl+Z");
    EXPECT_EQ(level, start);
}

TEST_F(UndoKeys, ANewChangeAfterUndoDropsWhatCouldBeRedone)
{
    set_busy_model();
    run_keys("Space Left Space Ctrl+Z Del");
    const Level after = level;
    run_keys("Ctrl+Y");
    EXPECT_EQ(level, after);
    EXPECT_EQ(undo_count(), 2u);
}

TEST_F(UndoKeys, UndoingEverythingGivesBackTheStartAndShowsEachPlace)
{
    set_busy_model();
    const Level start = level;
    // Changes on three stages, then the view elsewhere: each undo goes to its step.
    run_keys("Space F7 Right*5 Down 3 F10 F8 F8 z t \"HI\" F6 F9 F10 F5 l PgUp 7 F7 F1 \"T\" Enter \"A\" Enter");
    const Level end = level;
    const std::size_t steps = undo_count();
    EXPECT_GE(steps, 14u);
    run_keys("F8 PgUp");
    run_keys("Ctrl+Z");
    EXPECT_EQ(editor_state.current_stage, 1) << "the title was typed with stage 2 shown";
    EXPECT_EQ(editor_state.cursor_column, 0);
    run_keys("Ctrl+Z*" + std::to_string(steps - 1));
    EXPECT_EQ(level, start);
    EXPECT_EQ(editor_state.current_stage, 1);
    EXPECT_EQ(editor_state.cursor_column, 20);
    EXPECT_EQ(editor_state.scroll_column, 10);
    run_keys("Ctrl+Y*" + std::to_string(steps));
    EXPECT_EQ(level, end);
}

// ---- What F2 and F3 came to, and the title ------------------------------------

TEST(FileNews, SaysWhatCameOfItInAFewWordsThatFitTheRow)
{
    struct Case {
        FileCommand command;
        const char* name;
        Result<void> result;
        const char* news;
    };
    const Case cases[] = {
        {FileCommand::Save, "CASTLE", {}, "saved as CASTLE"},
        {FileCommand::Load, "CASTLE", {}, "loaded CASTLE"},
        {FileCommand::Save, "A B", Error{ErrorCode::BadName, NAME_RULE}, "names are 1-8 letters, digits, _ or -"},
        {FileCommand::Load, "", Error{ErrorCode::BadName, NAME_RULE}, "names are 1-8 letters, digits, _ or -"},
        {FileCommand::Load, "NOSUCH", Error{ErrorCode::NotFound, "no such file"}, "NOSUCH.OBJ: no such file"},
        {FileCommand::Load, "BAD", Error{ErrorCode::BadData, "cut short in stage 3"}, "BAD.OBJ: cut short in stage 3"},
        {FileCommand::Load, "ABCDEFGH", Error{ErrorCode::BadData, "stage 20 width 200, not 16-128"},
         "ABCDEFGH.OBJ: stage 20 width 200"},
        {FileCommand::Save, "CASTLE", Error{ErrorCode::System, "CASTLE.OBJ: No space left on device"},
         "CASTLE.OBJ: No space left on device"},
        {FileCommand::Save, "ABCDEFGH", Error{ErrorCode::System, "ABCDEFGH.019: Inappropriate ioctl for device"},
         "ABCDEFGH.019: Inappropriate ioctl for dev"},
        // The code decides, not the words: a file error that reads like the name rule is shown as it is.
        {FileCommand::Save, "X", Error{ErrorCode::System, NAME_RULE}, NAME_RULE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.news);
        const std::string news = file_news(c.command, c.name, c.result);
        EXPECT_EQ(news, std::string(c.news).substr(0, NEWS_COLUMNS));
        EXPECT_LE(news.size(), static_cast<std::size_t>(NEWS_COLUMNS));
    }
}

using FileOutcome = UndoKeys;

TEST_F(FileOutcome, TheBottomRowSaysWhatCameOfItUntilTheNextKey)
{
    write_loadable_level();
    std::ofstream("BAD.OBJ", std::ios::binary) << std::string(1, '\0');  // no stages
    struct Case {
        const char* what;
        const char* keys;
        const char* news;
        const char* title;
        const char* blocked = nullptr;  // a folder where the project file would go
    };
    const Case cases[] = {
        {"saved", "Space F2 \"CASTLE\" Enter", "saved as CASTLE", "CASTLE - Skyvane level editor"},
        {"loaded", "Space F3 \"L\" Enter", "loaded L", "L - Skyvane level editor"},
        {"refused name", "Space F2 \"NO NAME\" Enter", "names are 1-8 letters, digits, _ or -",
         "*Skyvane level editor"},
        {"missing file", "F3 \"NOSUCH\" Enter", "NOSUCH.OBJ: no such file", "Skyvane level editor"},
        {"damaged file", "F3 \"BAD\" Enter", "BAD.OBJ: stage count 0, not 1-20", "Skyvane level editor"},
        {"failed write", "Space F2 \"HELD\" Enter", "HELD.OBJ: Is a directory", "*Skyvane level editor", "HELD.OBJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.blocked)
            fs::create_directory(c.blocked);
        set_busy_model();
        run_keys(c.keys);
        EXPECT_EQ(editor.news, c.news);
        EXPECT_EQ(headless_title(), c.title);
        const HeadlessFrame with_news = frame();
        EXPECT_TRUE(shows_text(with_news, NEWS_LINE.x, NEWS_LINE.y, COLOUR_NEWS, COLOUR_BACKGROUND, c.news));
        // The same frame without the line differs in the bottom row alone.
        editor.news.clear();
        editor_draw_frame(editor);
        const HeadlessFrame& without = frame();
        int changed = 0;
        for (int i = 0; i < 320 * 200; ++i) {
            if (with_news.pixels[i] != without.pixels[i]) {
                ++changed;
                EXPECT_GE(i / 320, NEWS_LINE.y) << "pixel " << i % 320 << ", " << i / 320;
                EXPECT_LE(i / 320, NEWS_LINE.y + 9) << "pixel " << i % 320 << ", " << i / 320;
            }
        }
        EXPECT_GT(changed, 0);
        EXPECT_EQ(with_news.dac, without.dac);
        // The next key takes it away.
        editor.news = c.news;
        run_keys("8");
        EXPECT_EQ(editor.news, "");
        EXPECT_EQ(frame().pixels, without.pixels);
        if (c.blocked)
            fs::remove(c.blocked);
    }
}

TEST_F(FileOutcome, TheTitleNamesTheLevelAndMarksUnsavedChanges)
{
    struct Step {
        const char* keys;
        const char* title;
    };
    const Step steps[] = {
        {"", "Skyvane level editor"},
        {"d Space", "*Skyvane level editor"},
        {"F2 \"CASTLE\" Enter", "CASTLE - Skyvane level editor"},
        {"Del", "*CASTLE - Skyvane level editor"},
        {"Ctrl+Z", "CASTLE - Skyvane level editor"},   // back to what was saved
        {"Ctrl+Z", "*CASTLE - Skyvane level editor"},  // before the save: unsaved again
        {"F3 \"CASTLE\" Enter", "CASTLE - Skyvane level editor"},
        {"F3 \"NOSUCH\" Enter", "CASTLE - Skyvane level editor"},
        {"Right Space", "*CASTLE - Skyvane level editor"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        run_keys(step.keys);
        EXPECT_EQ(headless_title(), step.title);
    }
}

// The bookkeeping on its own: a level and cursors, no session and no host.
// It shows nothing itself; each call says what changed that is to be shown,
// and the title only when it changed.
TEST(UnsavedWork, SaysWhatToShowAndShowsNothingItself)
{
    headless_reset();
    UnsavedWork work;
    Level level;
    EditorState state;
    const auto title_of = [](const WorkDisplay& display) { return display.title.value_or("(none)"); };

    EXPECT_EQ(title_of(begin_work(work, level)), "Skyvane level editor");
    const EditorState before = state;
    level.grid[0][0][0] = 5;
    state.cursor_column = 1;
    EXPECT_EQ(title_of(note_turn(work, level, before, state)), "*Skyvane level editor");
    EXPECT_EQ(title_of(note_turn(work, level, state, state)), "(none)") << "the same title is not given again";
    EXPECT_EQ(title_of(note_saved(work, level, "CASTLE")), "CASTLE - Skyvane level editor");

    // A change the turns did not hand over becomes a step of its own: undo
    // takes back that one, and the title is the one after both.
    level.grid[0][1][0] = 7;
    const WorkDisplay undone = undo_step(work, level, state);
    EXPECT_EQ(title_of(undone), "CASTLE - Skyvane level editor") << "saved, as it was before the change";
    EXPECT_EQ(level.grid[0][1][0], 0);
    EXPECT_EQ(level.grid[0][0][0], 5);
    EXPECT_EQ(work.history.redo_count(), 1u);
    EXPECT_EQ(title_of(undo_step(work, level, state)), "*CASTLE - Skyvane level editor");
    EXPECT_EQ(state.cursor_column, 0) << "the view where the first step found it";
    EXPECT_FALSE(undo_step(work, level, state).title.has_value()) << "nothing left to undo";

    // A recovery copy that cannot be kept is told once, on both lines.
    work.copy_failure = "no home folder to keep it in";
    const WorkDisplay failure = take_copy_failure(work);
    EXPECT_EQ(failure.news, "no recovery copy: no home folder to keep it in");
    EXPECT_EQ(failure.error_line, "No recovery copy can be kept in the state folder: no home folder to keep it in\n");
    const WorkDisplay again = take_copy_failure(work);
    EXPECT_FALSE(again.news.has_value());
    EXPECT_EQ(again.error_line, "");

    EXPECT_EQ(headless_title(), "") << "nothing reached the host";
    EXPECT_FALSE(end_work(work));
}

}  // namespace

namespace {

// The state folder of a test: XDG_STATE_HOME while it lives.
struct StateHome {
    explicit StateHome(const fs::path& folder)
    {
        if (const char* old = std::getenv("XDG_STATE_HOME"))
            previous = old;
        ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    }
    ~StateHome()
    {
        if (previous)
            ::setenv("XDG_STATE_HOME", previous->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }
    std::optional<std::string> previous;
};

TEST_F(UndoKeys, ARecoveredLevelStartsUnsavedWithNothingToUndo)
{
    const StateHome home(folder.path / "state");
    set_busy_model();
    const std::optional<RecoveryFile> file = recovery_file_here();
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(write_recovery_copy(*file, level).why(), "");
    Level recovered;  // what a load of the copy gives over a fresh level
    ASSERT_EQ(read_recovery_copy(*file, recovered).ok(), true);

    ASSERT_TRUE(set_up_recovery(editor.work, RecoverRequest{true}, "editor").go_on);
    restart();
    EXPECT_EQ(level, recovered);
    EXPECT_TRUE(editor.work.unsaved);
    EXPECT_EQ(headless_title(), "*Skyvane level editor");
    run_keys("Ctrl+Z Space Right Space");
    run_keys("Ctrl+Z Ctrl+Z Ctrl+Z");
    EXPECT_EQ(level, recovered) << "undoing everything gives back the level it started from";
    EXPECT_EQ(headless_title(), "*Skyvane level editor");
    EXPECT_TRUE(end_work(editor.work)) << "the copy is still kept: nothing was saved";
    editor.work.recovery.reset();
    editor.work.recovered.reset();
}

}  // namespace
