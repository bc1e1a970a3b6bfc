#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

// A small tooltip-coloured panel with an information picture and a short word-wrapped text.
// It only shows; hovering and clicking do nothing.
class TFourthHintPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TFourthHintPanel(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    // The 16 x 16 information picture: a white speech balloon with a blue "i", transparent around.
    static QImage infoPicture();
    // Where the text goes, in the panel's coordinates.
    static QRect textBox();
    // The lines shown for a text in a box of the given size: word-wrapped, every line whose
    // baseline lies inside the box, the last of them ending in an ellipsis when text is left over.
    static QStringList visibleLines(const QString& text, const QFont& font, const QSize& box);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};
