/*
 * Builds the stat buttons from the kStatButtons table, whose order fixes the index that a click
 * reports.
 */
#include "chat/ui/statbuttons.h"

#include "chat/rolls.h"

#include <QGuiApplication>

namespace veld::rolls {

std::array<QPushButton*, 13>
MakeStatButtons(QWidget* parent, StatCaptions captions,
                const std::function<void(int index, Qt::KeyboardModifiers keys)>& clicked) {
    std::array<QPushButton*, 13> buttons{};
    for (size_t i = 0; i < buttons.size(); ++i) {
        const StatButton& stat = kStatButtons[i];
        auto* button = new QPushButton(
            QString::fromLatin1(captions == StatCaptions::Room ? stat.roomCaption : stat.imCaption),
            parent);
        button->setObjectName(QStringLiteral("cmdRollStat"));
        button->setProperty("Tag", QString::fromLatin1(stat.tag));
        // The callback is captured by value because the argument may be a temporary that is gone
        // before the first click. With parent as context, the connection ends when the parent is
        // destroyed.
        QObject::connect(button, &QPushButton::clicked, parent, [clicked, i] {
            clicked(static_cast<int>(i), QGuiApplication::keyboardModifiers());
        });
        buttons[i] = button;
    }
    return buttons;
}

} // namespace veld::rolls
