#pragma once

#include <QTextBrowser>
#include <QUrl>

// The program's own help, "Квилтон: справка": a window of its own (no parent, so it has its own
// taskbar entry), not modal, resizable. Closing it only hides it; the help viewer deletes it when
// the program ends. Links within the help move inside it; any other address goes to the shell.
class HelpWindow : public QTextBrowser
{
    Q_OBJECT
public:
    // The help document as the program holds it (a Qt resource), and as the window loads it.
    static QString documentPath() { return QStringLiteral(":/help.html"); }
    static QUrl documentUrl() { return QUrl(QStringLiteral("qrc:/help.html")); }

    HelpWindow();

    // Shows the help's contents and brings the window to the front, restored if it was
    // minimised, and active. The first time it opens beside the window the help was asked from
    // (the active one), made smaller where that is what it takes; afterwards where it was left,
    // always whole on the screen.
    void showContents();

protected:
    // Esc closes the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool placed_ = false;

    void follow(const QUrl& link);
};
