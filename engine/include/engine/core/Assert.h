#pragma once
// The failed-check report: a message box titled "Assert error" with "<file> function:<fn> line:<n>",
// and execution goes on. Headless and scripted runs only log it, so nothing ever blocks.

#include <functional>
#include <string>

namespace eng {

struct AssertReport {
    std::string title;  // "Assert error"
    std::string text;   // "%s function:%s line:%d"
};

// The platform installs the box; without one the report is only logged.
using MessageBoxHandler = std::function<void(const std::string& title, const std::string& text)>;
void setMessageBoxHandler(MessageBoxHandler handler);

void reportAssert(const char* file, const char* function, int line);

// What has been reported so far in this process (tests look here).
int assertCount();
const AssertReport& lastAssert();
void resetAsserts();

}  // namespace eng

// Checks a required argument or element; on failure reports it and carries on.
#define ENG_CHECK(cond) ((cond) ? true : (::eng::reportAssert(__FILE__, __func__, __LINE__), false))
