#pragma once
// One solid moving object of a level (a weight on its chain), as it last reported itself.

#include "shell/GameTypes.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

class RoomObject : public eng::Ref {
public:
    static RoomObject* create(eng::Ref* owner, TMapObject kind);
    eng::Ref* owner = nullptr;  // not retained by the record
    eng::Rect rect;             // level coordinates; empty until the first report
    TMapObject kind = MO_ROOM_OBJECT;
    TMoveStatus status = MS_STAY;
};
