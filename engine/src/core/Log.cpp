/*
 * Formats printf-style messages and hands them to an installed sink, or prints them to stderr when
 * there is none; the sink and the minimum level are function-local statics, made on first use.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <vector>

namespace eng {

namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
LogLevel& minimum() {
    static LogLevel level = LogLevel::Info;
    return level;
}
const char* levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

void setLogSink(LogSink s) { sink() = std::move(s); }
void setLogLevel(LogLevel m) { minimum() = m; }

void logMessage(LogLevel level, const char* fmt, ...) {
    // The minimum level filters only the stderr path: an installed sink gets messages of every
    // level.
    if (level < minimum() && !sink()) return;
    va_list ap;
    va_start(ap, fmt);
    // Formatting uses up a va_list, so the measuring pass works on a copy.
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, ap);
    va_end(ap);
    if (sink()) {
        sink()(level, text);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", levelName(level), text.c_str());
}

}  // namespace eng
