#pragma once
// Levelled diagnostic log. Lines go to stderr unless a sink is installed (tests capture them).

#include <cstdarg>
#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Debug = 0, Info, Warn, Error };

using LogSink = std::function<void(LogLevel, const std::string&)>;

void setLogSink(LogSink sink);  // an empty sink restores stderr
void setLogLevel(LogLevel minimum);
void logMessage(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace eng

#define ENG_LOGD(...) ::eng::logMessage(::eng::LogLevel::Debug, __VA_ARGS__)
#define ENG_LOGI(...) ::eng::logMessage(::eng::LogLevel::Info, __VA_ARGS__)
#define ENG_LOGW(...) ::eng::logMessage(::eng::LogLevel::Warn, __VA_ARGS__)
#define ENG_LOGE(...) ::eng::logMessage(::eng::LogLevel::Error, __VA_ARGS__)
