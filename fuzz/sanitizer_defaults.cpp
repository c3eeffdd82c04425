// Settings every fuzz target starts with; ASAN_OPTIONS on the command line still override them.
//
// AddressSanitizer keeps up to 256 MB of freed blocks aside to catch a later use, and its
// allocator keeps the memory of every block size it has served. A reader that builds and frees
// strings of every length each run (the captions) so grows the fuzzer towards a gigabyte, while
// it needs a few megabytes. A use after free within one run is caught just as well with a
// quarantine several runs deep.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}
