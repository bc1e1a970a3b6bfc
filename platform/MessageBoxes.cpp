/*
 * Shows the program's messages in modal Qt boxes, so each call returns only once the user has
 * closed the box.
 */
#include "MessageBoxes.h"

#include <QMessageBox>

void QtMessageBoxes::warning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

void QtMessageBoxes::warningWithNote(QWidget* parent, const QString& title, const QString& text,
                                     const QString& note)
{
    // Built by hand because the static QMessageBox::warning takes no informative text.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setInformativeText(note);
    box.exec();
}

void QtMessageBoxes::critical(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::critical(parent, title, text, QMessageBox::Ok);
}
