// Linked into every test program of a thread sanitizer build. The software GL driver's worker
// threads race on the driver's own memory (a context's mutexes as it goes, for one); the thread
// sanitizer would report those as ours, in any test that opens a real window.
extern "C" const char* __tsan_default_suppressions() { return "race:swrast_dri.so\n"; }
