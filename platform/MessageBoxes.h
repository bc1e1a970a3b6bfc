#pragma once

#include <QString>

class QWidget;

// The program's message boxes, each with an OK button.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
    // A warning with a note shown under its text (the folder a batch renamed in). Where a box
    // cannot show one apart, the note goes under the text.
    virtual void warningWithNote(QWidget* parent, const QString& title, const QString& text,
                                 const QString& note)
    {
        warning(parent, title, note.isEmpty() ? text : text + QStringLiteral("\n\n") + note);
    }
};

class QtMessageBoxes : public MessageBoxes
{
public:
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    // The note as the box's informative text, under the text.
    void warningWithNote(QWidget* parent, const QString& title, const QString& text,
                         const QString& note) override;
    void critical(QWidget* parent, const QString& title, const QString& text) override;
};
