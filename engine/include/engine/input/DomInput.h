#pragma once
// How a web page's input maps onto the engine's: KeyboardEvent.code names, the buttons of the
// standard gamepad layout, and touch identifiers turned into the engine's touch numbers (the
// mouse is touch 0; fingers take the lowest free number from 1, given back when they lift).
// Plain functions, so they are tested natively as well.

#include <map>
#include <string_view>

#include "engine/input/InputEvents.h"

namespace eng {

// "KeyA", "Digit1", "ArrowLeft", "Space", "ShiftLeft", "F5", ...; Unknown for the rest.
Key keyFromDomCode(std::string_view code);
// The index of a button in the standard layout; Unknown for triggers and beyond.
GamepadButton buttonFromStandardPad(int index);

class TouchNumbers {
public:
    // The number of the finger with this identifier, given one if `create`; -1 when unknown.
    int number(long identifier, bool create);
    void release(long identifier) { fingers_.erase(identifier); }
    void clear() { fingers_.clear(); }
    bool empty() const { return fingers_.empty(); }

private:
    std::map<long, int> fingers_;
};

}  // namespace eng
