// The render tests run with a real GL context, and the leak checker's stop-the-world at exit can
// crash while Mesa's rasteriser threads wind down (seen under CTest). These processes leave leak
// checking to the headless suites, as the windowed end-to-end runs do.
extern "C" int __lsan_is_turned_off() { return 1; }
