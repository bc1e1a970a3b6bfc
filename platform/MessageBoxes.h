/*
 * An interface for showing warnings and errors, with an implementation that opens Qt boxes; code
 * that calls through the interface works the same with another implementation in its place.
 */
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
};

class QtMessageBoxes : public MessageBoxes
{
public:
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void critical(QWidget* parent, const QString& title, const QString& text) override;
};
