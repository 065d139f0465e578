// The standard descriptors 0, 1 and 2 of a program started with some of them closed (`2>&-`, a service
// manager, a parent that closed them). The system gives every new descriptor the lowest free number: with
// stderr closed, the first file the program opens, or the copy of stdout it keeps, becomes descriptor 2, and
// every line meant for stderr (progress, a log line, a library's warning, a failure) lands in it. So each
// closed one is pointed at /dev/null before anything of the program runs: what is written to it is dropped,
// and a read from it finds the end at once.
//
// Every program of the tree links this (the drawing libraries do not: a library leaves the process's
// descriptors to the program). Linked in, it runs before every initialiser of the program and of the
// libraries it loads (their static objects, the threads a logging library starts before main), none of which
// can then take a standard descriptor's number; main calls OpenClosedStandardDescriptors first thing as
// well, which also links it in.
#pragma once

namespace mavo::posixfile {

// Points each of the descriptors 0, 1 and 2 that is closed at /dev/null (0 for reading, 1 and 2 for
// writing). When /dev/null cannot be opened the program ends at once, with status 1 and a line on stderr
// where stderr is open: nothing of it has run, and a file it opened could take a standard descriptor.
void OpenClosedStandardDescriptors();

// Whether the standard descriptor `fd` (0, 1 or 2) was closed when the program started, before it was
// pointed at /dev/null: a program that must tell a closed stdout from one that takes everything asks this.
bool ClosedAtStart(int fd);

} // namespace mavo::posixfile
