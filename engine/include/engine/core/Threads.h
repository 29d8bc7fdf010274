#pragma once
// Whether this build may start threads of its own. The browser build runs on one: there, what
// workers do elsewhere is done on the spot (pictures decoded when first asked for, saves
// written at once).

namespace eng {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

}  // namespace eng
