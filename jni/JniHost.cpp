/*
 * Connects the game and its Java host in both directions. Loading the library stores the VM and
 * installs g_host in the bridge; from then on JniHost::call turns a host call into a static Java
 * method call, looking up class and method by name each time. The renderer's entry points go the
 * other way and pass Java's calls on to nativeapp.
 */
#include "JniHost.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace {
JavaVM* g_vm = nullptr;
JniHost g_host;
}  // namespace

namespace jnibridge {
JavaVM* vm() { return g_vm; }
// A JNIEnv belongs to one thread, so it is asked for on each call rather than kept; a thread the
// VM does not know yet is attached first.
JNIEnv* env() {
    if (!g_vm) return nullptr;
    JNIEnv* e = nullptr;
    if (g_vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_4) == JNI_OK) return e;
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK) return nullptr;
    return e;
}
}  // namespace jnibridge

// The host loads the library: keep the VM for the bridge and route the bridge through it.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    g_vm = vm;
    TAViewBridge::sharedBridge()->setHost(&g_host);
    return 0x00010004;  // JNI 1.4
}

// The name goes straight to FindClass, so a bridgeClass setting must use slashes, not dots.
std::string JniHost::hostClass() {
    return eng::SettingsStore::instance().getString("bridgeClass", "org/tumblekin/TumblekinBridge");
}

// False means the method was never called. True means it was, even if it threw.
bool JniHost::call(const TAHostCall& c) {
    JNIEnv* env = jnibridge::env();
    if (!env) return false;
    if (c.logged) ENG_LOGI("Call java method begin");
    std::string cls = hostClass();
    jclass klass = env->FindClass(cls.c_str());
    if (!klass) {
        // A failed lookup leaves an exception pending, and most JNI calls are not allowed until it
        // is cleared.
        env->ExceptionClear();
        ENG_LOGW("host class %s not found; %s skipped", cls.c_str(), c.method);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(klass, c.method, c.signature);
    if (!method) {
        env->ExceptionClear();
        env->DeleteLocalRef(klass);
        ENG_LOGW("host method %s%s not found; skipped", c.method, c.signature);
        return false;
    }
    if (c.logged) ENG_LOGI("Try call java method ");
    jvalue args[4] = {};
    jobject locals[4] = {};
    // Arguments past the fourth are dropped. JNI does not check the rest against the signature, so
    // their order and types must match it.
    size_t n = std::min<size_t>(c.args.size(), 4);
    for (size_t i = 0; i < n; ++i) {
        if (const std::string* s = std::get_if<std::string>(&c.args[i])) {
            locals[i] = env->NewStringUTF(s->c_str());
            args[i].l = locals[i];
        } else {
            args[i].i = std::get<int>(c.args[i]);
        }
    }
    env->CallStaticVoidMethodA(klass, method, args);
    if (env->ExceptionCheck()) env->ExceptionClear();  // the host's trouble is not the game's
    // Freed by hand, since local references otherwise pile up until control returns to Java.
    for (size_t i = 0; i < n; ++i)
        if (locals[i]) env->DeleteLocalRef(locals[i]);
    env->DeleteLocalRef(klass);
    return true;
}

// ---- the renderer's entry points (org.tumblekin.TumblekinRenderer) ----

#include "NativeApp.h"
#include "engine/render/GlRenderer.h"

namespace {
// Owns the renderer; nativeapp gets only a raw pointer to it.
std::unique_ptr<eng::GlRenderer> g_renderer;
}

// Java finds these functions by their exported names, so renaming the package, class or method
// means renaming them too.
extern "C" JNIEXPORT void JNICALL Java_org_tumblekin_TumblekinRenderer_nativeInit(JNIEnv*, jclass, jint w, jint h) {
    if (!g_renderer) {
        g_renderer = std::make_unique<eng::GlRenderer>();
        g_renderer->initGl();
    }
    nativeapp::rendererCreated(w, h, g_renderer.get());
}

extern "C" JNIEXPORT void JNICALL Java_org_tumblekin_TumblekinRenderer_nativeRender(JNIEnv*, jclass) {
    nativeapp::drawFrame();
}

extern "C" JNIEXPORT void JNICALL Java_org_tumblekin_TumblekinRenderer_nativeOnPause(JNIEnv*, jclass) {
    nativeapp::enteredBackground();
}

extern "C" JNIEXPORT void JNICALL Java_org_tumblekin_TumblekinRenderer_nativeOnResume(JNIEnv*, jclass) {
    nativeapp::enteredForeground();
}
