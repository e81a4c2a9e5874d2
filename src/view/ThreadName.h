#pragma once
// Names the calling thread for debuggers, profilers and the system's thread lists, so that a
// view's render thread can be told from the host's own threads. Where the system has no names
// for threads, nothing happens.
namespace ondavix {

// At most 15 characters, the most Linux keeps.
void NameCurrentThread(const wchar_t* name);

} // namespace ondavix
