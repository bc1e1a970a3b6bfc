/*
 * Shows the exceptions that escape event handlers, through notify and showException, and lets the
 * message loop go on with the next event.
 */
#include "TApplication.h"

#include "BatchReport.h"
#include "ErrorText.h"
#include "FolderError.h"

#include <exception>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TApplication::setTitle(const QString& title)
{
    // Kept apart from Qt's display name, which some platforms append to every window's title.
    title_ = title;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const FolderError& e) {
        showException(FolderFailureText(e));
    } catch (const std::exception& e) {
        showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showException(QStringLiteral("Неизвестная ошибка"));
    }
    // After a fault the event is reported as not handled.
    return false;
}

void TApplication::showException(const QString& message)
{
    ShowError(message);
}

TApplication* TApplication::instance()
{
    // Null when there is no application object yet, or when it is of another class.
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

#include "moc_TApplication.cpp"
