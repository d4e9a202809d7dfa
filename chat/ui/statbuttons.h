#pragma once
// The thirteen save and ability roll buttons that chat rooms and instant
// message windows show (cmdRollStat): each names its character field in its
// Tag property and reports its index and the keys held when clicked.

#include <QPushButton>
#include <array>
#include <functional>

namespace veld::rolls {

enum class StatCaptions { Room, MessageWindow };

std::array<QPushButton*, 13>
MakeStatButtons(QWidget* parent, StatCaptions captions,
                const std::function<void(int index, Qt::KeyboardModifiers keys)>& clicked);

} // namespace veld::rolls
