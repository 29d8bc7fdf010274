// Native side of the Java bridge test: drives the bridge from inside a running JVM.
#include <jni.h>

#include <string>

#include "shell/TAViewBridge.h"
#include "engine/core/Settings.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

extern "C" JNIEXPORT jint JNICALL Java_TestBridge_loadVersion(JNIEnv* env, jclass) {
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    return JNI_OnLoad(vm, nullptr);
}

extern "C" JNIEXPORT void JNICALL Java_TestBridge_runBridgeCalls(JNIEnv* env, jclass, jstring file) {
    const char* path = env->GetStringUTFChars(file, nullptr);
    eng::SettingsStore& settings = eng::SettingsStore::instance();
    settings.setFilePath(path);
    env->ReleaseStringUTFChars(file, path);

    TAViewBridge* bridge = TAViewBridge::sharedBridge();
    settings.setString("bridgeClass", "NoSuchHostClass");
    bridge->showLeaderboard();  // no such class: skipped
    settings.setString("bridgeClass", "TestBridge");
    bridge->signInGameCenter();
    bridge->showLeaderboard();
    bridge->setScore("level3", 4200);
    bridge->openUrl("https://example.org/?q=Привет");
    bridge->exitGame();  // the test host has no ExitGame: skipped
}
