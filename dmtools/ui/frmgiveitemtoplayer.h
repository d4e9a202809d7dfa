#pragma once
// "Give Item Away": opened from the character sheet's "Give Item To Player";
// the player highlights characters of any player and hands them the item
// selected on the sheet, which leaves the sheet's character.

#include "core/windowinterfaces.h"

#include <QWidget>

class QPushButton;
class TeskListControl;

class frmGiveItemToPlayer : public QWidget, public veld::CharacterListWindow {
    Q_OBJECT
public:
    explicit frmGiveItemToPlayer(QWidget* parent = nullptr);
    ~frmGiveItemToPlayer() override;

    veld::KeyedList& lstCharacters() override;

    TeskListControl* lstCharacterList;
    QPushButton* cmdGiveItem;

private:
    void Form_Load();
    void lstCharacters_Click();
    void cmdGiveItem_Click();
};
