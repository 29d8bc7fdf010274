#pragma once
// The Android side of the host bridge: static void methods of the host's Java class, looked up
// by name and signature on every call. A missing class or method skips the call.

#include <jni.h>

#include <string>

#include "shell/TAViewBridge.h"

class JniHost : public TAViewHost {
public:
    // The host class path ("org/tumblekin/TumblekinBridge" unless the settings say otherwise).
    static std::string hostClass();
    bool call(const TAHostCall& call) override;
};

namespace jnibridge {
JavaVM* vm();
// The running thread's environment, attaching it when it is not yet known to the VM.
JNIEnv* env();
}  // namespace jnibridge
