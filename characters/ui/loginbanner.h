#pragma once
// The login window's banner: a moonlit keep under a dusk sky with the program's name,
// painted at whatever size the banner has (no stretched bitmap).

#include <QLabel>

class LoginBanner : public QLabel {
public:
    explicit LoginBanner(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
