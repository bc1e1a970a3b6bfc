#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A home folder of the test's own with an empty Desktop, so that no test reads or changes the
// user's: HOME and XDG_CONFIG_HOME point into it while the object lives, and are put back after.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    // The folder and its Desktop were made.
    bool isValid() const { return valid_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& relative) const { return dir_.filePath(relative); }
    QString desktop() const { return filePath(QStringLiteral("Desktop")); }

private:
    // An environment variable as it was before.
    struct Saved
    {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    static Saved set(const char* name, const QString& value);
    static void restore(const Saved& saved);

    QTemporaryDir dir_;
    bool valid_;
    Saved home_;
    Saved configHome_;
};
