#pragma once

#include "ApplicationSettings.h"

#include <QApplication>
#include <QString>

// The application object: carries the title and the help file name, and is the default error
// handler, the last net for a fault: an exception that escapes an event handler is shown and the
// program carries on. The program's own failures never come this way: the windows are told them
// as data and show them themselves (ShowError), in the same box.
class TApplication : public QApplication, public ApplicationSettings
{
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    QString title() const override { return title_; }
    void setTitle(const QString& title);
    QString helpFile() const override { return helpFile_; }
    void setHelpFile(const QString& file) { helpFile_ = file; }

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows `message` the way the default error handler does.
    void showException(const QString& message);

    static TApplication* instance();

private:
    QString title_;
    QString helpFile_;
};
