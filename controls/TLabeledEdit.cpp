#include "TLabeledEdit.h"

#include "FormLook.h"
#include "WindowFont.h"

#include <QKeyEvent>

TLabeledEdit::TLabeledEdit(QWidget* parent) : QLineEdit(parent), label_(new QLabel(parent))
{
    setFont(WindowFont());
    SetFieldColors(this);

    label_->setFont(WindowFont(11, true));
    // The label names the edit to assistive technology; its text has no "&", so it makes no
    // mnemonic.
    label_->setBuddy(this);
    followParent();
}

TLabeledEdit::~TLabeledEdit()
{
    if (watchedParent_)
        watchedParent_->removeEventFilter(this);
    delete label_;
}

void TLabeledEdit::setVisible(bool visible)
{
    QLineEdit::setVisible(visible);
    // A label without a parent would be a window of its own; it waits until the edit has one.
    if (label_ && label_->parentWidget())
        label_->setVisible(visible);
}

void TLabeledEdit::placeLabel()
{
    if (!label_ || label_->parentWidget() != parentWidget())
        return;
    const QSize size = label_->sizeHint();
    label_->setGeometry(x(), y() - LabelSpacing - size.height(), size.width(), size.height());
}

void TLabeledEdit::followParent()
{
    QWidget* parent = parentWidget();
    if (watchedParent_ != parent) {
        if (watchedParent_)
            watchedParent_->removeEventFilter(this);
        // A new text or font in the label, while the window shows, makes the label ask its parent
        // for a new layout; that is the moment to fit the label to it again.
        if (parent)
            parent->installEventFilter(this);
        watchedParent_ = parent;
    }
    // Reparenting hides both alike; they are shown again together.
    if (label_ && label_->parentWidget() != parent)
        label_->setParent(parent);
    placeLabel();
}

void TLabeledEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed.isEmpty() || !OnKeyPress) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QString kept;
    for (QChar ch : typed) {
        QChar key = ch;
        OnKeyPress(key);
        if (!key.isNull())
            kept += key;
    }
    if (kept.isEmpty()) {
        event->accept();
        return;
    }
    if (kept == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                      event->nativeVirtualKey(), event->nativeModifiers(), kept, event->isAutoRepeat(),
                      event->count());
    QLineEdit::keyPressEvent(&changed);
    event->setAccepted(changed.isAccepted());
}

void TLabeledEdit::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    placeLabel();
}

void TLabeledEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeLabel();
}

void TLabeledEdit::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    placeLabel();
}

void TLabeledEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        followParent();
    else if (event->type() == QEvent::EnabledChange && label_)
        label_->setEnabled(isEnabled());
}

bool TLabeledEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedParent_ && event->type() == QEvent::LayoutRequest)
        placeLabel();
    return QLineEdit::eventFilter(watched, event);
}

#include "moc_TLabeledEdit.cpp"
