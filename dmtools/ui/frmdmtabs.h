#pragma once
// "Campaign Design Screen 1": a demo of campaign settings with nothing behind
// its controls. Every button closes it; nothing is stored or sent.

#include <QWidget>

class QPushButton;
class QTabWidget;

class frmDMtabs : public QWidget {
    Q_OBJECT
public:
    explicit frmDMtabs(QWidget* parent = nullptr);

    QTabWidget* SSTab1 = nullptr;
    QPushButton* Command1[4] = {}; // "OK", "Cancel", "Default", "Help"

    void Command1_Click(int index);

private:
    QWidget* buildBeginnings();
    QWidget* buildClassOptions();
    QWidget* buildRaces();
};
