// host_web.h -- controls of the web page's host, for the page's own program
// (web/page_main.cpp). Only programs linked with host_web.cpp include it; its
// browser side is web/host_web.js.
#pragma once

#include <string>

// Mounts the browser's storage (IndexedDB) at folder and waits until the
// files kept there are in it. False when the browser keeps nothing (storage
// refused): the folder then lives only as long as the page.
bool web_mount_storage(const char* folder);

// Whether an input event waits to be taken by host_wait_event().
bool web_input_waiting();

// Waits until an input event waits, or the page asked for something
// (web_wake from the page's script); the picture is shown meanwhile and
// files written since the last wait go to the browser's storage.
void web_wait();

// The page's controls, shown beside the picture: whether the recovery copies
// of earlier sessions are on offer now (the page asks the program for them).
void web_offer_recovery(bool offer);

// The program has ended: the farewell that standard output received is the
// page's to show, with a way to start again.
void web_program_ended();
