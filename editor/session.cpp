// session.cpp -- what the session's work came to, shown.
#include "editor/session.h"

#include <cstdio>

#include "platform/host.h"

void show_work(Editor& editor, const WorkDisplay& display)
{
    if (display.title)
        host_set_title(display.title->c_str());
    if (!display.error_line.empty())
        std::fputs(display.error_line.c_str(), stderr);
    if (display.news)
        editor.news = *display.news;
}
