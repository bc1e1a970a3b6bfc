/*
 * Holds two number fields and offers them as one Numbering. An edit of either field emits Change
 * without a number, and a listener reads the current pair through Value(), which bounds it. Enter
 * is caught in the event filter before a field sees it, while Esc is handled in keyPressEvent().
 */
#include "Unit4.h"

#include "FormLook.h"
#include "TSpinEdit.h"
#include "WindowFont.h"
#include "WindowPlacement.h"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <limits>

namespace {

constexpr QSize kNumberingClientSize(209, 113);
constexpr int kNumberingLeft = 16;
constexpr int kFieldWidth = 97;
constexpr int kFieldHeight = 22;

// Keeps the cast of the upper bound to int in the constructor from losing digits.
static_assert(Numbering::kMostFirst <= std::numeric_limits<int>::max(), "the fields hold an int");

} // namespace

TForm4::TForm4(QWidget* mainWindow)
    : QWidget(mainWindow,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Нумерация"));
    SetFormLook(this, kNumberingClientSize);
    // Closing this window hides it; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    const QFont labelFont = WindowFont(11, true);
    Label1 =
        MakeLabel(this, {kNumberingLeft, 12, 177, 13}, QStringLiteral("Первый номер:"), labelFont, Qt::black);
    SpinEdit1 = new TSpinEdit(this);
    SpinEdit1->setMinValue(int(Numbering::kLeastFirst));
    SpinEdit1->setMaxValue(int(Numbering::kMostFirst));
    // The starting texts come from a default Numbering, so the defaults are not repeated here.
    SpinEdit1->setText(QString::number(Numbering().first));
    SpinEdit1->setGeometry(kNumberingLeft, 28, kFieldWidth, kFieldHeight);

    Label2 = MakeLabel(this, {kNumberingLeft, 60, 177, 13}, QStringLiteral("Шаг:"), labelFont, Qt::black);
    SpinEdit2 = new TSpinEdit(this);
    SpinEdit2->setMinValue(int(Numbering::kLeastStep));
    SpinEdit2->setMaxValue(int(Numbering::kMostStep));
    SpinEdit2->setText(QString::number(Numbering().step));
    SpinEdit2->setGeometry(kNumberingLeft, 76, kFieldWidth, kFieldHeight);

    NameByLabel(Label1, SpinEdit1);
    NameByLabel(Label2, SpinEdit2);
    setTabOrder(SpinEdit1, SpinEdit2);

    // Enter reaches the window before the fields, which refuse it as the main window's do.
    SpinEdit1->installEventFilter(this);
    SpinEdit2->installEventFilter(this);

    // Connected after the first texts are set, so building the window emits no Change. textChanged
    // also tells of texts set by code, such as those eventFilter() puts in.
    connect(SpinEdit1, &QLineEdit::textChanged, this, &TForm4::Change);
    connect(SpinEdit2, &QLineEdit::textChanged, this, &TForm4::Change);
}

TForm4::~TForm4() = default;

Numbering TForm4::Value() const
{
    Numbering numbering;
    // Only the result is bounded, not the field's text, so the two can differ while a number out
    // of range is being typed.
    numbering.first = std::clamp<qint64>(SpinEdit1->Value(), Numbering::kLeastFirst, Numbering::kMostFirst);
    numbering.step = std::clamp<qint64>(SpinEdit2->Value(), Numbering::kLeastStep, Numbering::kMostStep);
    return numbering;
}

void TForm4::setVisible(bool visible)
{
    // Must come before the base call, while isVisible() still tells the old state.
    ShowingBeside(this, parentWidget(), visible, placed_);
    QWidget::setVisible(visible);
}

void TForm4::keyPressEvent(QKeyEvent* event)
{
    if (ClosedByEscape(this, event))
        return;
    QWidget::keyPressEvent(event);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, which is masked off so that it counts as
        // plain; Shift+Enter or Ctrl+Enter goes on to the field.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The values are taken as they stand (Value() keeps them within their bounds); the
            // field's text is put within them as leaving it would.
            for (TSpinEdit* field : {SpinEdit1, SpinEdit2}) {
                // Numbers are compared, not texts, so a field already within its bounds is left
                // alone and emits no further Change.
                const qint64 value = field == SpinEdit1 ? Value().first : Value().step;
                if (field->Value() != value)
                    field->setText(QString::number(value));
            }
            close();
            // The key ends here and does not reach the field.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_Unit4.cpp"
