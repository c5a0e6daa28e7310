// How the program's memory allocator is set up for a long reading session.
#pragma once

namespace elumira {

// Keeps the C library's allocator to a few arenas. Each thread that reads page texts, searches or talks to the
// service would otherwise get an arena of its own, and the memory freed when a book goes back stays in whichever
// arena it was taken from: every return and borrowing then leaves the program a few megabytes larger until
// every arena holds its share. Call before any thread other than the main one starts.
void keepAllocatorArenasFew();

} // namespace elumira
