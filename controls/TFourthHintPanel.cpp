#include "TFourthHintPanel.h"

#include "AccessibleControls.h"
#include "FormLook.h"
#include "WindowFont.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

constexpr int PictureSize = 16;
constexpr QPoint PicturePos(4, 4);
constexpr QRect TextBox(23, 4, 144, 25);
constexpr QSize DefaultSize(171, 33);
const QColor BalloonColor = Qt::white;
const QColor BalloonOutline(64, 64, 64);
const QColor LetterColor(0, 0, 255);

} // namespace

TFourthHintPanel::TFourthHintPanel(QWidget* parent) : QWidget(parent)
{
    InstallAccessibleControls();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(WindowFont());
}

void TFourthHintPanel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
    // The text is the panel's name to assistive technology.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QRect TFourthHintPanel::textBox()
{
    return TextBox;
}

QSize TFourthHintPanel::sizeHint() const
{
    return DefaultSize;
}

QImage TFourthHintPanel::infoPicture()
{
    static const QImage picture = [] {
        QImage image(PictureSize, PictureSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // A round balloon over the top twelve rows, its tail pointing down to the left.
        QPainterPath balloon;
        balloon.addEllipse(QRectF(0, 0, 15, 11));
        balloon.addPolygon(QPolygonF({QPointF(3, 8), QPointF(2, 15), QPointF(8, 10)}));
        painter.setPen(QPen(BalloonOutline, 0));
        painter.setBrush(BalloonColor);
        painter.drawPath(balloon.simplified());
        // The letter: a dot and a stem with a foot, two pixels wide in the middle.
        painter.fillRect(7, 2, 2, 2, LetterColor);
        painter.fillRect(7, 5, 2, 4, LetterColor);
        painter.fillRect(6, 5, 1, 1, LetterColor);
        painter.fillRect(6, 9, 4, 1, LetterColor);
        return image;
    }();
    return picture;
}

QStringList TFourthHintPanel::visibleLines(const QString& text, const QFont& font, const QSize& box)
{
    QStringList lines;
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return lines;

    const QFontMetrics metrics(font);
    const int lineHeight = qMax(1, metrics.height());
    // A line shows when its baseline lies inside the box, even when the box cuts off its
    // descenders; a line that would show only a sliver of its top is left out, so that the
    // ellipsis lands on a line that can be read.
    const int maxLines = qMax(1, (box.height() - metrics.ascent()) / lineHeight + 1);

    QString flowing = text;
    flowing.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    flowing.replace(u'\n', QChar::LineSeparator);
    flowing.replace(u'\r', QChar::LineSeparator);

    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        starts.append(line.textStart());
    }
    layout.endLayout();
    starts.append(flowing.size());

    const int lineCount = int(starts.size()) - 1;
    const int shown = qMin(lineCount, maxLines);
    const QChar ellipsis(0x2026);
    for (int i = 0; i < shown; ++i) {
        QString line = flowing.mid(starts[i], starts[i + 1] - starts[i]);
        line.replace(QChar::LineSeparator, u' ');
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (i == shown - 1 && lineCount > shown) {
            // Text is left over: the last line shown says so with an ellipsis.
            const int room = box.width() - metrics.horizontalAdvance(ellipsis);
            line = metrics.elidedText(line, Qt::ElideRight, room);
            if (line.endsWith(ellipsis))
                line.chop(1);
            line += ellipsis;
        } else if (metrics.horizontalAdvance(line) > box.width()) {
            // A single word wider than the box.
            line = metrics.elidedText(line, Qt::ElideRight, box.width());
        }
        lines.append(line);
    }
    return lines;
}

void TFourthHintPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    painter.setPen(QPen(palette().color(QPalette::Dark), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    painter.drawImage(PicturePos, infoPicture());

    const QFontMetrics metrics(font());
    painter.setClipRect(TextBox);
    painter.setFont(font());
    // The tooltip's text colour goes with the tooltip's background, as a theme pairs them; a theme
    // that pairs them badly gets black (or white) instead.
    const QColor ground = palette().color(QPalette::ToolTipBase);
    painter.setPen(ReadableOn(palette().color(QPalette::ToolTipText), ground));
    const QStringList lines = visibleLines(text_, font(), TextBox.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QRect lineBox(TextBox.left(), TextBox.top() + i * metrics.height(), TextBox.width(),
                            metrics.height());
        painter.drawText(lineBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
    }
}

#include "moc_TFourthHintPanel.cpp"
