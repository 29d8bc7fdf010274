#pragma once
// A menu item shown by loose pictures: normal, selected (pressed) and optionally disabled,
// each a picture file under the asset root. A missing normal picture gives no item (logged);
// a missing selected or disabled one falls back to the normal picture.

#include <string_view>

#include "engine/ui/MenuItem.h"

namespace eng {

class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(std::string_view normal, std::string_view selected, Callback callback = {}) {
        return create(normal, selected, {}, std::move(callback));
    }
    static MenuItemImage* create(std::string_view normal, std::string_view selected, std::string_view disabled,
                                 Callback callback);
    using MenuItemSprite::init;
    bool init(std::string_view normal, std::string_view selected, std::string_view disabled, Callback callback);
};

}  // namespace eng
