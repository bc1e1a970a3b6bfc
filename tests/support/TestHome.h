#pragma once

#include "TemporaryFolder.h"

#include <QByteArray>
#include <QString>

#include <memory>

// A home folder of the test's own with an empty Desktop, so that no test reads or changes the
// user's: HOME and XDG_CONFIG_HOME point into it while the object lives, and are put back after.
// Made where `nobody` can reach it when asked and where there is such a place; otherwise where
// the owner alone can, and nobodyWhyNot() says why.
class TestHome
{
public:
    explicit TestHome(TemporaryFolder::Reach reach = TemporaryFolder::Reach::Owner);
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    // The folder and its Desktop were made.
    bool isValid() const { return valid_; }
    QString path() const { return dir_->path(); }
    QString filePath(const QString& relative) const { return dir_->filePath(relative); }
    QString nobodyWhyNot() const { return nobodyWhyNot_; }
    QString desktop() const { return filePath(QStringLiteral("Desktop")); }

private:
    // An environment variable as it was before.
    struct Saved
    {
        const char* name = nullptr;
        bool wasSet = false;
        QByteArray value;
    };
    static Saved set(const char* name, const QString& value);
    static void restore(const Saved& saved);

    std::unique_ptr<TemporaryFolder> dir_;
    QString nobodyWhyNot_;
    bool valid_ = false;
    Saved home_;
    Saved configHome_;
};
