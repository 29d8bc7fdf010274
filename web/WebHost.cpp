#include "WebHost.h"

#include <emscripten.h>

void WebHost::openLink(const std::string& url) {
    // A new tab that cannot reach back into the game's page.
    // The script is JavaScript, which the formatter would garble.
    // clang-format off
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, url.c_str());
    // clang-format on
}
