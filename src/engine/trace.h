#pragma once
// A start-up and UI trace for tests and measurements: JSON lines, each stamped with "t", seconds
// on the system's monotonic clock (CLOCK_MONOTONIC, the clock std::chrono::steady_clock reads),
// so another process can line the game's moments up with its own. Written to the file named by
// the environment variable INKVALE_TRACE; when it is unset nothing is written and every call
// returns at once.
//
// The first line is "process start" (the kernel's start time of this process, to 10 ms), the
// second "static init" (our code first runs, just before main). Marks name a moment; waits
// bracket a timed wait the design asks for, so a reader can take them apart from the work.
//
// Main thread only. A file that cannot be opened logs one warning and turns the trace off.

#include <string_view>

namespace ink {

bool TraceOn();
// Seconds on the monotonic clock.
double TraceNow();
void TraceMark(std::string_view name);
// A deliberate wait of `seconds` begins or ends.
void TraceWaitBegin(std::string_view name, double seconds);
void TraceWaitEnd(std::string_view name);
// Marks `name` when the window next shows a frame: the window loop calls TracePresented after
// every present. Without a window, mark at once instead.
void TraceMarkAtNextPresent(std::string_view name);
void TracePresented();
// One whole JSON object, without "t" (it is added in front): `{"ui":...}` gives
// `{"t":12.5,"ui":...}`.
void TraceObject(std::string_view jsonObject);
// Text as a JSON string literal, quotes included.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace ink
