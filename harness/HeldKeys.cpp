/*
 * Sends a key event only when held_ changes, so repeating down or up is silent.
 */
#include "HeldKeys.h"

using namespace eng;

void HeldKeys::down(Key k) {
    if (held_.count(k)) return;
    held_.insert(k);
    InputEvents::instance().dispatchKey(KeyEvent{k, true, false, 0});
}

void HeldKeys::up(Key k) {
    if (!held_.count(k)) return;
    held_.erase(k);
    InputEvents::instance().dispatchKey(KeyEvent{k, false, false, 0});
}

void HeldKeys::holdOnly(std::set<Key> keys) {
    // Collected first, since up() erases from held_ and would break a loop over it.
    std::vector<Key> drop;
    for (Key k : held_)
        if (!keys.count(k)) drop.push_back(k);
    for (Key k : drop) up(k);
    for (Key k : keys) down(k);
}

void HeldKeys::tap(Key k) {
    // Lets go first, so that a key already held still gives a fresh press.
    up(k);
    down(k);
    pendingUp_.push_back(k);
}

void HeldKeys::endTaps() {
    for (Key k : pendingUp_) up(k);
    pendingUp_.clear();
}
