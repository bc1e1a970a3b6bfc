#include "TSpinEdit.h"

#include "AccessibleControls.h"
#include "FormLook.h"
#include "SpinValue.h"
#include "WindowFont.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

namespace {

constexpr int ButtonWidth = 15;
constexpr int RepeatDelayMs = 400;
constexpr int RepeatIntervalMs = 100;

QToolButton* makeStepButton(Qt::ArrowType arrow, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    // An arrow has no caption to go by.
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::NoFocus);
    // The field's text cursor would otherwise show over the buttons.
    button->setCursor(Qt::ArrowCursor);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(RepeatDelayMs);
    button->setAutoRepeatInterval(RepeatIntervalMs);
    return button;
}

int keptWithin(qint64 value, int low, int high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return int(value);
}

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

TSpinEdit::TSpinEdit(QWidget* parent)
    : QLineEdit(parent), up_(makeStepButton(Qt::UpArrow, QStringLiteral("Увеличить"), this)),
      down_(makeStepButton(Qt::DownArrow, QStringLiteral("Уменьшить"), this))
{
    InstallAccessibleControls();
    setFont(WindowFont());
    SetFieldColors(this);
    // Typed text goes through the key filter; an input method would slip past it.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setTextMargins(0, 0, ButtonWidth, 0);
    setText(QString::number(minValue_));

    announcedValue_ = Value();
    connect(this, &QLineEdit::textChanged, this, &TSpinEdit::announceValue);
    connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
    placeButtons();
}

void TSpinEdit::setMinValue(int value)
{
    minValue_ = value;
    // A text that is no number reads as the minimum.
    announceValue();
}

void TSpinEdit::setMaxValue(int value)
{
    maxValue_ = value;
}

int TSpinEdit::Value() const
{
    return SpinValue(text()).value_or(minValue_);
}

void TSpinEdit::setValue(int value)
{
    setText(QString::number(keptWithin(value, minValue_, maxValue_)));
}

void TSpinEdit::stepBy(int delta)
{
    // In 64 bits, so that a typed 2147483647 plus one is kept at the maximum instead of wrapping.
    setText(QString::number(keptWithin(qint64(Value()) + delta, minValue_, maxValue_)));
}

bool TSpinEdit::acceptsCharacter(QChar ch)
{
    if (ch == u'\r' || ch == u'\n')
        return false;
    if (ch.category() == QChar::Other_Control)
        return true;
    if ((ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-')
        return true;
    return QLocale().decimalPoint() == QString(ch);
}

void TSpinEdit::refuse(QKeyEvent* event)
{
    event->accept();
    QApplication::beep();
    emit keyRefused();
}

void TSpinEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    if (isEnter(event)) {
        refuse(event);
        return;
    }
    // Keys with Ctrl, Alt or Meta are commands (copy, paste, undo...), not typed characters.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString typed = event->text();
    if (!command && !typed.isEmpty()) {
        for (QChar ch : typed) {
            if (!acceptsCharacter(ch)) {
                refuse(event);
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event)
{
    // Only a number out of range is corrected; other text stays as the user left it.
    if (const std::optional<int> number = SpinValue(text())) {
        const int kept = keptWithin(*number, minValue_, maxValue_);
        if (kept != *number)
            setText(QString::number(kept));
    }
    QLineEdit::focusOutEvent(event);
}

void TSpinEdit::announceValue()
{
    // Assistive technology reads Value() as the field's value: tell it when that changes, which
    // not every change of the text does ("7" and "+7", or two texts that are no number).
    const int value = Value();
    if (value == announcedValue_)
        return;
    announcedValue_ = value;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
    }
}

void TSpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeButtons();
}

void TSpinEdit::placeButtons()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const int inside = height() - 2 * frame;
    const int upHeight = (inside + 1) / 2;
    const int left = width() - frame - ButtonWidth;
    up_->setGeometry(left, frame, ButtonWidth, upHeight);
    down_->setGeometry(left, frame + upHeight, ButtonWidth, inside - upHeight);
}

#include "moc_TSpinEdit.cpp"
