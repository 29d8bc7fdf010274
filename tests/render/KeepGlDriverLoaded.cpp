// The leak checker reports what Mesa keeps for the life of the process. SDL unloads the driver at
// shutdown, which would leave those reports without a module name to suppress by; keeping the
// libraries loaded lets lsan.supp name them.
#include <dlfcn.h>

#include <initializer_list>

namespace {
[[maybe_unused]] const bool kept = [] {
    for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLESv2.so.2", "libglapi.so.0",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    return true;
}();
}  // namespace
