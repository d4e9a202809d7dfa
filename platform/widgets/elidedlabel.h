#pragma once
// A one-line label for a text of any length (a reason, a name): it shows as
// much as its width holds, shortened with "…", and the whole text as a tool tip.
// It never widens its window.

#include <QLabel>

namespace veld {

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The whole text; text() answers what is shown of it.
    void SetWholeText(const QString& text);
    QString WholeText() const { return m_whole; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showWhatFits();

    QString m_whole;
};

} // namespace veld
