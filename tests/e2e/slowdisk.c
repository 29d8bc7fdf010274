// A preloaded stand-in for the disk calls that make a save durable: each rename, fsync and
// unlink waits SLOW_DISK_MS milliseconds before and after it, so a kill at a random moment
// lands between the steps of a save or a repair as often as on them.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

static void wait_a_while(void) {
    static long ms = -1;
    if (ms < 0) {
        const char* s = getenv("SLOW_DISK_MS");
        ms = s ? atol(s) : 20;
    }
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

#define SLOW(ret, name, params, args)                             \
    ret name params {                                             \
        static ret(*real) params;                                 \
        if (!real) real = (ret(*) params)dlsym(RTLD_NEXT, #name); \
        wait_a_while();                                           \
        ret r = real args;                                        \
        wait_a_while();                                           \
        return r;                                                 \
    }

SLOW(int, rename, (const char* from, const char* to), (from, to))
SLOW(int, fsync, (int fd), (fd))
SLOW(int, unlink, (const char* path), (path))
