#pragma once
// The shop: coins buy equipment and one level of immortality. One good is on show at a time;
// the arrows browse them in a ring and "Buy it" buys the one on show.

#include <string>

#include "shell/GameTypes.h"
#include "engine/core/Node.h"
#include "engine/input/InputNode.h"

class Shop : public eng::InputEnabled<eng::LayerColor> {
public:
    // Tags of the nodes the shop finds again.
    static constexpr int kTagLeft = 1, kTagRight = 2, kTagBalance = 3, kTagMessage = 555, kTagCover = 777;
    static constexpr eng::Color3B kYellow{255, 255, 0}, kRed{255, 0, 0};

    struct Good {
        TItemType type;
        const char* picture;
        int price;
        int namePair;  // the description is the pair after it
    };
    // The goods in browse order; unknown types give nullptr.
    static const Good* good(TItemType type);

    static eng::Scene* scene();
    static Shop* create();
    static Shop* thisLayer;  // the layer the last scene() built
    bool init() override;
    void initBack(const std::string& name);
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(const eng::Touch&) override { return false; }
    void onBackKey() override { mnuBack(); }

    void initMenu();
    eng::Node* getProductCover(TItemType type);
    void showBalance();
    void menuCallback(eng::Ref* sender);
    void buyProduct();
    void showMessage(const std::string& text, const eng::Color3B& colour);
    void endShowMessage();
    void mnuBack();

    int getProductIndex() const { return productIndex; }
    TItemType getCurrentProduct() const { return currentProduct; }

private:
    static bool isOwned(TItemType type);
    static void setOwned(TItemType type);
    void showCover(TItemType type);

    TItemType products[5] = {IT_ARMOR_EX, IT_BOOTS_EX, IT_HELMET_EX, IT_KNIFE_EX, IT_IMMORTALITY};
    int productIndex = 0;
    TItemType currentProduct = IT_ARMOR_EX;
};
