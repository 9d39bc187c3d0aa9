// host_timer.h -- work for later on a host whose programs have one thread
// (the web page's): the host runs it between input events, on that thread.
// Only such hosts provide it; a desktop program keeps a thread of its own.
#pragma once

using HostTimerCallback = void (*)(void* context);

// Runs callback(context) once, delay_ms from now or a little later; an id
// for host_cancel_call.
int host_call_later(unsigned delay_ms, HostTimerCallback callback, void* context);

// The call with that id will not happen (nothing when it already did).
void host_cancel_call(int id);
