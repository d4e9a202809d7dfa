#pragma once
// The log viewer: one document at a time, a conversation log (our daily log,
// or an older plain-text log turned into rich text here), the version-change
// notes or a picture. A log that has been shown can be saved as an RTF file.

#include <QWidget>

class QLabel;
class QPushButton;
class TeskRichTextBox;

class frmViewer : public QWidget {
    Q_OBJECT

public:
    explicit frmViewer(QWidget* parent = nullptr);
    ~frmViewer() override;

    // The one viewer, made (hidden) when none is open.
    static frmViewer* Instance();

    void LoadInLogFile(const QString& sFileName);
    void LoadInPictureFile(const QString& sFileName);
    void LoadInVersionChangesFile();

    void cmdSaveAsRTF_Click();
    void cmdDone_Click();

    TeskRichTextBox* rtbLog = nullptr;
    QLabel* picToShow = nullptr;
    QLabel* lblComplete = nullptr;
    QPushButton* cmdSaveAsRTF = nullptr;
    QPushButton* cmdDone = nullptr;

private:
    void buildControls();
    void rtbLog_LogFileLoadPercent(int nPercent);
    void showWindow();
    void setProgress(int nPercent);

    QString m_sFileName;
};
