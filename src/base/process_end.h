#pragma once
// How the program and its test suites end, once their own objects are gone.

namespace process {

// Ends the process with exitCode, standard output and standard error flushed, without
// running the destructors of static objects nor the functions registered with atexit.
// Call it once everything of the caller's own is taken down, the application object
// included, and every file it writes is closed: only what the libraries keep in their
// own statics is left then, and the system takes that back whole.
//
// Those statics are the reason. Qt Multimedia 6.4 keeps its PulseAudio connection in one
// (Q_GLOBAL_STATIC) whose destructor disconnects it without taking the lock of the thread
// that serves it, while that thread still runs. Should the sound server say anything at
// that moment (a sink going idle as a stream of ours has just ended, another program
// turning a volume), the thread reads the connection's descriptors as they are closed and
// the process aborts ("Invalid read from eventfd") or crashes after its work is done. It
// happens with every sink stopped and deleted, and with none ever opened: no order of our
// own teardown keeps the thread quiet, so the destructor is not run at all.
[[noreturn]] void endSkippingStatics(int exitCode);

}  // namespace process
