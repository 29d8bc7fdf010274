// SDL2, opened at run time rather than linked. Linked, SDL2 and the forty-odd libraries it needs
// (sound servers, X11, Wayland, D-Bus) all join the process's global symbol scope before main(),
// and every symbol the GL driver binds when it is loaded (libLLVM alone binds tens of thousands)
// is looked for through each of them first. Opened with RTLD_LOCAL, they stay in a scope of
// their own: start-up to the first frame took about 10 ms less on two cores.
//
// The engine calls SDL as usual; each SDL function it uses is defined here and forwards to the
// library's own. Without the library every call answers "nothing" (SDL_InitSubSystem fails, and
// SDL_GetError says why), so the program says it has no window rather than failing to start.
#include <SDL.h>
#include <dlfcn.h>

#include <string>

namespace {

// clang-format off
#define TK_SDL_CALLS(X) \
    X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_WasInit) X(SDL_GetError) X(SDL_Delay) \
    X(SDL_GetPerformanceCounter) X(SDL_GetPerformanceFrequency) \
    X(SDL_LoadObject) X(SDL_LoadFunction) X(SDL_UnloadObject) X(SDL_RWFromConstMem) X(SDL_RWFromFile) \
    X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_GetWindowFlags) X(SDL_GetWindowFromID) X(SDL_GetWindowSize) \
    X(SDL_SetWindowFullscreen) X(SDL_SetWindowIcon) X(SDL_CreateRGBSurfaceWithFormatFrom) X(SDL_FreeSurface) \
    X(SDL_GL_SetAttribute) X(SDL_GL_CreateContext) X(SDL_GL_DeleteContext) X(SDL_GL_MakeCurrent) \
    X(SDL_GL_SetSwapInterval) X(SDL_GL_SwapWindow) X(SDL_GL_GetDrawableSize) X(SDL_PollEvent) \
    X(SDL_NumJoysticks) X(SDL_IsGameController) X(SDL_GameControllerOpen) X(SDL_GameControllerClose) \
    X(SDL_GameControllerGetJoystick) X(SDL_GameControllerName) X(SDL_JoystickInstanceID) \
    X(SDL_GetCurrentAudioDriver) X(SDL_GetCurrentVideoDriver)
// clang-format on

struct Library {
#define TK_SDL_MEMBER(name) decltype(&::name) name = nullptr;
    TK_SDL_CALLS(TK_SDL_MEMBER)
#undef TK_SDL_MEMBER
    std::string error;  // why the library is not there

    Library() {
        // Bound lazily, as a linked library is: most of what its forty libraries export is never called.
        void* lib = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            error = std::string("SDL2 cannot be loaded: ") + (why ? why : "no reason given");
            return;
        }
        bool all = true;
#define TK_SDL_LOOKUP(name) \
    if (!(name = reinterpret_cast<decltype(name)>(dlsym(lib, #name)))) all = false;
        TK_SDL_CALLS(TK_SDL_LOOKUP)
#undef TK_SDL_LOOKUP
        if (!all) {
            error = "the SDL2 library found is too old: it lacks calls the game makes";
#define TK_SDL_FORGET(name) name = nullptr;
            TK_SDL_CALLS(TK_SDL_FORGET)
#undef TK_SDL_FORGET
        }
        // The library stays loaded to the end of the process: SDL's threads may still run.
    }
};

// Opened at the first call (thread-safe), from whichever thread makes it.
Library& sdl() {
    static Library library;
    return library;
}

// The library's function with these arguments, or the return type's zero without the library.
template <class F, class... A>
auto call(F f, A... args) {
    if (!f) return decltype(f(args...))();
    return f(args...);
}

}  // namespace

extern "C" {

int SDL_InitSubSystem(Uint32 flags) {
    if (!sdl().SDL_InitSubSystem) return -1;
    return sdl().SDL_InitSubSystem(flags);
}
void SDL_QuitSubSystem(Uint32 flags) { call(sdl().SDL_QuitSubSystem, flags); }
Uint32 SDL_WasInit(Uint32 flags) { return call(sdl().SDL_WasInit, flags); }
const char* SDL_GetError(void) { return sdl().SDL_GetError ? sdl().SDL_GetError() : sdl().error.c_str(); }
void SDL_Delay(Uint32 ms) { call(sdl().SDL_Delay, ms); }
Uint64 SDL_GetPerformanceCounter(void) { return call(sdl().SDL_GetPerformanceCounter); }
Uint64 SDL_GetPerformanceFrequency(void) {
    return sdl().SDL_GetPerformanceFrequency ? sdl().SDL_GetPerformanceFrequency() : 1;
}
void* SDL_LoadObject(const char* sofile) { return call(sdl().SDL_LoadObject, sofile); }
void* SDL_LoadFunction(void* handle, const char* name) { return call(sdl().SDL_LoadFunction, handle, name); }
void SDL_UnloadObject(void* handle) { call(sdl().SDL_UnloadObject, handle); }
SDL_RWops* SDL_RWFromConstMem(const void* mem, int size) { return call(sdl().SDL_RWFromConstMem, mem, size); }
SDL_RWops* SDL_RWFromFile(const char* file, const char* mode) { return call(sdl().SDL_RWFromFile, file, mode); }

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    return call(sdl().SDL_CreateWindow, title, x, y, w, h, flags);
}
void SDL_DestroyWindow(SDL_Window* window) { call(sdl().SDL_DestroyWindow, window); }
Uint32 SDL_GetWindowFlags(SDL_Window* window) { return call(sdl().SDL_GetWindowFlags, window); }
SDL_Window* SDL_GetWindowFromID(Uint32 id) { return call(sdl().SDL_GetWindowFromID, id); }
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) { call(sdl().SDL_GetWindowSize, window, w, h); }
int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    return call(sdl().SDL_SetWindowFullscreen, window, flags);
}
void SDL_SetWindowIcon(SDL_Window* window, SDL_Surface* icon) { call(sdl().SDL_SetWindowIcon, window, icon); }
SDL_Surface* SDL_CreateRGBSurfaceWithFormatFrom(void* pixels, int width, int height, int depth, int pitch,
                                                Uint32 format) {
    return call(sdl().SDL_CreateRGBSurfaceWithFormatFrom, pixels, width, height, depth, pitch, format);
}
void SDL_FreeSurface(SDL_Surface* surface) { call(sdl().SDL_FreeSurface, surface); }

int SDL_GL_SetAttribute(SDL_GLattr attr, int value) { return call(sdl().SDL_GL_SetAttribute, attr, value); }
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) { return call(sdl().SDL_GL_CreateContext, window); }
void SDL_GL_DeleteContext(SDL_GLContext context) { call(sdl().SDL_GL_DeleteContext, context); }
int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
    return call(sdl().SDL_GL_MakeCurrent, window, context);
}
int SDL_GL_SetSwapInterval(int interval) { return call(sdl().SDL_GL_SetSwapInterval, interval); }
void SDL_GL_SwapWindow(SDL_Window* window) { call(sdl().SDL_GL_SwapWindow, window); }
void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) { call(sdl().SDL_GL_GetDrawableSize, window, w, h); }
int SDL_PollEvent(SDL_Event* event) { return call(sdl().SDL_PollEvent, event); }
const char* SDL_GetCurrentVideoDriver(void) { return call(sdl().SDL_GetCurrentVideoDriver); }

int SDL_NumJoysticks(void) { return call(sdl().SDL_NumJoysticks); }
SDL_bool SDL_IsGameController(int joystick_index) { return call(sdl().SDL_IsGameController, joystick_index); }
SDL_GameController* SDL_GameControllerOpen(int joystick_index) {
    return call(sdl().SDL_GameControllerOpen, joystick_index);
}
void SDL_GameControllerClose(SDL_GameController* gamecontroller) {
    call(sdl().SDL_GameControllerClose, gamecontroller);
}
SDL_Joystick* SDL_GameControllerGetJoystick(SDL_GameController* gamecontroller) {
    return call(sdl().SDL_GameControllerGetJoystick, gamecontroller);
}
const char* SDL_GameControllerName(SDL_GameController* gamecontroller) {
    return call(sdl().SDL_GameControllerName, gamecontroller);
}
SDL_JoystickID SDL_JoystickInstanceID(SDL_Joystick* joystick) {
    return sdl().SDL_JoystickInstanceID ? sdl().SDL_JoystickInstanceID(joystick) : -1;
}
const char* SDL_GetCurrentAudioDriver(void) { return call(sdl().SDL_GetCurrentAudioDriver); }

}  // extern "C"
