#include "engine/core/Assert.h"

#include <cstdio>

#include "engine/core/Log.h"

namespace eng {

namespace {
MessageBoxHandler& handler() {
    static MessageBoxHandler h;
    return h;
}
int g_count = 0;
AssertReport& last() {
    static AssertReport r;
    return r;
}
}  // namespace

void setMessageBoxHandler(MessageBoxHandler h) { handler() = std::move(h); }

void reportAssert(const char* file, const char* function, int line) {
    char text[1024];
    std::snprintf(text, sizeof text, "%s function:%s line:%d", file, function, line);
    ++g_count;
    last() = AssertReport{"Assert error", text};
    ENG_LOGE("Assert error: %s", text);
    if (handler()) handler()("Assert error", text);
}

int assertCount() { return g_count; }
const AssertReport& lastAssert() { return last(); }
void resetAsserts() {
    g_count = 0;
    last() = AssertReport{};
}

}  // namespace eng
