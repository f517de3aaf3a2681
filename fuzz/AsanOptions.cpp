// Linked into every fuzz target in this folder. Each input builds its images afresh, and ASan would
// keep 256 MB of that freed memory to catch late uses; the last few inputs' worth is plenty for
// that and keeps a long run's memory flat, well within the -rss_limit_mb of scripts/fuzz.sh.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}
