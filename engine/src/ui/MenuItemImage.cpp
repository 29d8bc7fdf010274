/*
 * Turns up to three picture names into sprites and hands them, with the callback, to
 * MenuItemSprite::init; only the normal picture is required.
 */
#include "engine/ui/MenuItemImage.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace eng {

MenuItemImage* MenuItemImage::create(std::string_view normal, std::string_view selected, std::string_view disabled,
                                     Callback callback) {
    return createAutoreleased<MenuItemImage>(normal, selected, disabled, std::move(callback));
}

bool MenuItemImage::init(std::string_view normal, std::string_view selected, std::string_view disabled,
                         Callback callback) {
    Sprite* n = Sprite::create(normal);
    if (!n) {
        ENG_LOGE("MenuItemImage: no picture %.*s, no item", int(normal.size()), normal.data());
        return false;
    }
    // An empty name and a picture that fails to load both give null here; either is passed on with
    // no log line and no failure.
    Sprite* s = selected.empty() ? nullptr : Sprite::create(selected);
    Sprite* d = disabled.empty() ? nullptr : Sprite::create(disabled);
    return MenuItemSprite::init(n, s, d, std::move(callback));
}

}  // namespace eng
