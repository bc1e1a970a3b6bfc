/*
 * Shows each message in a modal Qt box and returns once the user has dismissed it.
 */
#include "MessageBoxes.h"

#include <QMessageBox>

void QtMessageBoxes::warning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

void QtMessageBoxes::critical(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::critical(parent, title, text, QMessageBox::Ok);
}
