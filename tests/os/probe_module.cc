// Loaded and released by the shared-library owner's tests.
extern "C" int plovik_probe_answer() { return 42; }
