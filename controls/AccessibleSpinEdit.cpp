/*
 * Exposes a number field both as a value with a range and as editable text. Value requests go to
 * the field's number, while text requests work on the characters shown, with offsets counted from
 * 0 and an exclusive end. Edits all pass through replaceText(), which selects the range with
 * setSelection() and inserts over it. No copy of the field's state is kept here, so each answer
 * reflects the field at the time of the call.
 */
#include "AccessibleSpinEdit.h"

#include "TSpinEdit.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

AccessibleSpinEdit::AccessibleSpinEdit(TSpinEdit* field) : QAccessibleWidget(field, QAccessible::SpinBox) {}

TSpinEdit* AccessibleSpinEdit::field() const
{
    return static_cast<TSpinEdit*>(widget());
}

QString AccessibleSpinEdit::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return QString::number(field()->Value());
    return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleSpinEdit::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (field()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    state.selectableText = true;
    return state;
}

// Each cast picks the matching base before the pointer becomes void*, as the bases lie at
// different addresses. Actions need no case: the base class answers with its own action interface,
// whose virtual calls reach the overrides here.
void* AccessibleSpinEdit::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QStringList AccessibleSpinEdit::actionNames() const
{
    return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
}

void AccessibleSpinEdit::doAction(const QString& actionName)
{
    if (!field()->isEnabled())
        return;
    if (actionName == increaseAction())
        field()->stepBy(1);
    else if (actionName == decreaseAction())
        field()->stepBy(-1);
    else
        QAccessibleWidget::doAction(actionName);
}

QVariant AccessibleSpinEdit::currentValue() const
{
    return field()->Value();
}

// Anything that is not a finite number is ignored. With a range of 1 to 100, 7.5 rounds to 8 and
// 250 is held at 100.
void AccessibleSpinEdit::setCurrentValue(const QVariant& value)
{
    bool isNumber = false;
    const double wanted = value.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(wanted))
        return;
    // Kept within the range before it becomes an int, so that no value can overflow it.
    const double kept =
        std::clamp(std::round(wanted), double(field()->minValue()), double(field()->maxValue()));
    field()->setValue(int(kept));
}

QVariant AccessibleSpinEdit::maximumValue() const
{
    return field()->maxValue();
}

QVariant AccessibleSpinEdit::minimumValue() const
{
    return field()->minValue();
}

QVariant AccessibleSpinEdit::minimumStepSize() const
{
    return 1;
}

void AccessibleSpinEdit::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !field()->hasSelectedText())
        return;
    *startOffset = field()->selectionStart();
    *endOffset = field()->selectionEnd();
}

int AccessibleSpinEdit::selectionCount() const
{
    return field()->hasSelectedText() ? 1 : 0;
}

void AccessibleSpinEdit::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void AccessibleSpinEdit::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        field()->deselect();
}

// Only selection 0 exists. Offsets are clamped, start first, because it is the lower bound for the
// end: in a text of 5 characters, 3 to 9 selects the last two, and 4 to 2 becomes an empty
// selection that just puts the cursor at 4.
void AccessibleSpinEdit::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int size = characterCount();
    const int start = std::clamp(startOffset, 0, size);
    const int end = std::clamp(endOffset, start, size);
    field()->setSelection(start, end - start);
}

int AccessibleSpinEdit::cursorPosition() const
{
    return field()->cursorPosition();
}

void AccessibleSpinEdit::setCursorPosition(int position)
{
    field()->setCursorPosition(position);
}

QString AccessibleSpinEdit::text(int startOffset, int endOffset) const
{
    if (startOffset < 0 || endOffset < startOffset)
        return {};
    // An end past the text is cut off by mid(): for "120", offsets 1 to 9 give "20".
    return field()->text().mid(startOffset, endOffset - startOffset);
}

int AccessibleSpinEdit::characterCount() const
{
    return int(field()->text().size());
}

QRect AccessibleSpinEdit::characterRect(int offset) const
{
    const QString shown = field()->text();
    if (offset < 0 || offset >= shown.size())
        return {};
    // The text cursor's place already holds the line's scrolling; a character lies as far from it
    // as the text between them is wide.
    const QFontMetrics metrics(field()->font());
    const QRect cursor = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int cursorX = cursor.center().x();
    // With the cursor after 3 characters at x = 50 and each character 8 wide, offset 1 gives 50 +
    // 8 - 24 = 34.
    const int left = cursorX + metrics.horizontalAdvance(shown.left(offset)) -
                     metrics.horizontalAdvance(shown.left(field()->cursorPosition()));
    const QRect local(left, cursor.top(), metrics.horizontalAdvance(shown.at(offset)), cursor.height());
    return QRect(field()->mapToGlobal(local.topLeft()), local.size());
}

int AccessibleSpinEdit::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = field()->mapFromGlobal(point);
    if (!field()->rect().contains(local))
        return -1;
    // This is the nearest place for the cursor, so it can equal characterCount() for a point
    // beyond the last character.
    return field()->cursorPositionAt(local);
}

void AccessibleSpinEdit::scrollToSubstring(int startIndex, int endIndex)
{
    // The field scrolls to keep its text cursor in view.
    field()->setCursorPosition(endIndex);
    // The start is set last, so it is the end in view when the substring is wider than the field.
    // The text cursor stays there.
    field()->setCursorPosition(startIndex);
}

QString AccessibleSpinEdit::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One font and colour throughout: the whole text is one run.
    *startOffset = 0;
    *endOffset = characterCount();
    // An offset just past the last character still counts as in the run; for "120", 3 gives 0 to
    // 3, but 4 gives the empty run 4 to 4.
    if (offset < 0 || offset > *endOffset)
        *startOffset = *endOffset = offset;
    return {};
}

void AccessibleSpinEdit::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void AccessibleSpinEdit::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void AccessibleSpinEdit::replaceText(int startOffset, int endOffset, const QString& text)
{
    // Checked here because insert() changes the text even in a read-only field.
    if (field()->isReadOnly())
        return;
    setSelection(0, startOffset, endOffset);
    // Replaces what is selected, or inserts at the cursor when the range is empty, which is how
    // insertText() works; an empty text deletes the selection, as deleteText() needs.
    field()->insert(text);
}
