/*
 * Makes an autoreleased record of one moving object, so a caller that wants to keep it must retain
 * it.
 */
#include "world/RoomObject.h"

RoomObject* RoomObject::create(eng::Ref* owner, TMapObject kind) {
    auto* r = new RoomObject();
    r->owner = owner;
    r->kind = kind;
    r->autorelease();
    return r;
}
