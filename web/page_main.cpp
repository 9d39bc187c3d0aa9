// page_main.cpp -- the editor's program in a web page. The working folder
// and the recovery copies live in the browser's storage; the page's controls
// (page.js) ask for what a window's program gets from its command line or
// its files: the list of recovery copies, bringing one of them back,
// opening a level file the user picked. Those requests are served between the editor's turns, never
// inside a prompt.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <emscripten/emscripten.h>
#include <memory>
#include <span>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "editor/editor.h"
#include "editor/file_commands.h"
#include "editor/recovery_commands.h"
#include "editor/recovery_copies.h"
#include "level/level_format.h"
#include "level/project_file.h"
#include "platform/host_web.h"

namespace {

// Everything the page keeps lives under one mount of the browser's storage.
constexpr const char* STORAGE_FOLDER = "/skyvane";
constexpr const char* LEVELS_FOLDER = "/skyvane/levels";
constexpr const char* STATE_FOLDER = "/skyvane/state";
constexpr mode_t FOLDER_MODE = 0700;
// What the farewell says brings a kept copy back, and the program the
// error output names.
constexpr const char* RECOVER_COMMAND = "the page's \"recover unsaved changes\"";
constexpr const char* PROGRAM = "skyvane-editor";

struct PageRequest {
    enum class Kind { Recover, Open } kind;
    std::string name;  // Open: the level's name
    int number = 0;    // Recover: the copy's number in the offered list, 1 the newest
};

struct Page {
    std::unique_ptr<Editor> editor;
    EditorState start_state;  // the cursors as start-up left them
    std::deque<PageRequest> requests;
    bool offer_recovery = false;
    std::vector<RecoveryCopy> offered;  // the copies the page lists, newest first
    std::string copies_text;            // web_recovery_copies's text, kept for the script to read
    std::string answer;                 // web_check_level_file's text, kept for the script to read
};

Page page;

void make_folder(const char* path)
{
    if (::mkdir(path, FOLDER_MODE) != 0 && errno != EEXIST)
        std::fprintf(stderr, "Cannot make %s: %s\n", path, std::strerror(errno));
}

// The copies earlier sessions left in this folder, newest first, as
// --list-recovery lists them; none when the state folder cannot be read.
std::vector<RecoveryCopy> copies_here(const RecoveryFile& file)
{
    Result<std::vector<RecoveryCopy>> copies = list_recovery_copies(file.folder, file.working_folder);
    return copies ? std::move(*copies) : std::vector<RecoveryCopy>{};
}

// Lists the copies earlier sessions left, damaged ones too (shown, never
// brought back), when there are any.
void offer_copies(const Editor& editor)
{
    page.offered = editor.work.recovery ? copies_here(*editor.work.recovery) : std::vector<RecoveryCopy>{};
    page.offer_recovery = !page.offered.empty();
    web_offer_recovery(page.offer_recovery);
}

void withdraw_offer()
{
    page.offer_recovery = false;
    page.offered.clear();
    web_offer_recovery(false);
}

// The offer stands until this session has changes of its own.
void update_recovery_offer()
{
    if (page.offer_recovery && page.editor->work.unsaved)
        withdraw_offer();
}

// The web form of --recover N: the session starts over from copy N. The
// list cannot change under the offer: the tab's files are read from the
// browser's storage once, at start, and the offer ends with the session's
// first change, before its own copy is written.
void recover(Editor& editor, int number)
{
    if (!page.offer_recovery)
        return;
    const RecoverySetUp set_up = set_up_recovery(editor.work, RecoverRequest{true, number}, PROGRAM);
    editor.work.recover_command = RECOVER_COMMAND;
    std::fputs(set_up.line.c_str(), stderr);
    if (set_up.go_on) {
        editor.state = page.start_state;
        editor.news.clear();
        show_work(editor, begin_work(editor.work, editor.level));
    } else {
        editor.news = "no recovery copy to bring back";
    }
    withdraw_offer();
}

// A level file the page stored: loaded as F3 loads it, as one turn.
void open_level(Editor& editor, const std::string& name)
{
    const EditorState before = editor.state;
    const Result<void> result = load_level_named(editor, name);
    editor.news = file_news(FileCommand::Load, name, result);
    show_work(editor, note_turn(editor.work, editor.level, before, editor.state));
}

void serve(Editor& editor, const PageRequest& request)
{
    switch (request.kind) {
    case PageRequest::Kind::Recover: recover(editor, request.number); break;
    case PageRequest::Kind::Open: open_level(editor, request.name); break;
    }
}

// The editor's turns, with the page's requests between them. A turn draws
// its frame before it reads; while nothing waits, the frame is drawn first.
TurnResult page_loop(Editor& editor)
{
    for (;;) {
        if (!page.requests.empty()) {
            const PageRequest request = page.requests.front();
            page.requests.pop_front();
            serve(editor, request);
            update_recovery_offer();
            continue;
        }
        if (web_input_waiting()) {
            const TurnResult result = editor_turn(editor);
            if (result != TurnResult::Continue)
                return result;
            update_recovery_offer();
            continue;
        }
        editor_draw_frame(editor);
        web_wait();
    }
}

}  // namespace

extern "C" {

// Whether bytes make a sound level file that may be stored as NAME.OBJ:
// an empty text, or why not (the name's rule, or what the level format
// found wrong). The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* web_check_level_file(const char* name, const std::uint8_t* bytes, int size)
{
    page.answer.clear();
    if (!is_safe_level_name(name)) {
        page.answer = std::string("names are ") + NAME_RULE;
        return page.answer.c_str();
    }
    const DecodedProject decoded = decode_project(std::span(bytes, static_cast<std::size_t>(size)));
    if (!decoded.project)
        page.answer = decoded.error.reason;
    return page.answer.c_str();
}

// NAME.OBJ, now in the working folder, to be loaded between two turns.
EMSCRIPTEN_KEEPALIVE void web_open_level(const char* name)
{
    page.requests.push_back({PageRequest::Kind::Open, name, 0});
}

// The recovery copies on offer, newest first, a line each: "sound" or
// "damaged", a tab, and the copy's line as --list-recovery prints it. Empty
// while nothing is offered. The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* web_recovery_copies()
{
    page.copies_text.clear();
    if (!page.offer_recovery)
        return page.copies_text.c_str();
    for (std::size_t i = 0; i < page.offered.size(); ++i) {
        const RecoveryCopy& copy = page.offered[i];
        page.copies_text += std::string(copy.damaged ? "damaged" : "sound") + '\t' +
                            recovery_copy_line(static_cast<int>(i) + 1, copy) + '\n';
    }
    return page.copies_text.c_str();
}

// Copy number of the offered list (1 the newest), to be brought back between two turns.
EMSCRIPTEN_KEEPALIVE void web_recover(int number) { page.requests.push_back({PageRequest::Kind::Recover, {}, number}); }

}  // extern "C"

int main()
{
    if (!web_mount_storage(STORAGE_FOLDER))
        std::fputs("This browser keeps no files for the page: levels last only until it is closed.\n", stderr);
    make_folder(LEVELS_FOLDER);
    make_folder(STATE_FOLDER);
    if (::chdir(LEVELS_FOLDER) != 0)
        std::fprintf(stderr, "Cannot work in %s: %s\n", LEVELS_FOLDER, std::strerror(errno));
    ::setenv("XDG_STATE_HOME", STATE_FOLDER, 1);

    page.editor = std::make_unique<Editor>();
    Editor& editor = *page.editor;
    const RecoverySetUp set_up = set_up_recovery(editor.work, RecoverRequest{}, PROGRAM);
    editor.work.recover_command = RECOVER_COMMAND;
    std::fputs(set_up.line.c_str(), stderr);
    offer_copies(editor);

    const StartUpFailure failure = editor_start_up(editor);
    if (failure != StartUpFailure::None) {
        std::fputs(start_up_failure_line(failure).c_str(), stdout);
        std::fflush(stdout);
        web_program_ended();
        return 1;
    }
    page.start_state = editor.state;
    page_loop(editor);
    editor_finish(editor);
    web_program_ended();
    return 0;
}
