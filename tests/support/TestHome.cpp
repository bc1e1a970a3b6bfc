/*
 * Points HOME and XDG_CONFIG_HOME into a temporary folder, keeping with each old value whether it
 * was set at all, so that the destructor can tell an empty variable from an unset one.
 */
#include "TestHome.h"

#include <QDir>
#include <QFile>

TestHome::TestHome(TemporaryFolder::Reach reach) : dir_(std::make_unique<TemporaryFolder>(reach))
{
    if (reach == TemporaryFolder::Reach::Nobody && !dir_->isValid()) {
        nobodyWhyNot_ = dir_->whyNot();
        // The reason is taken before this, as the folder that gives it goes when the new one takes
        // its place.
        dir_ = std::make_unique<TemporaryFolder>();
    } else if (reach == TemporaryFolder::Reach::Owner) {
        nobodyWhyNot_ = QStringLiteral("the test's home folder was not made for the user nobody");
    }
    valid_ = dir_->isValid() && QDir(dir_->path()).mkpath(QStringLiteral("Desktop"));
    home_ = set("HOME", dir_->path());
    configHome_ = set("XDG_CONFIG_HOME", filePath(QStringLiteral(".config")));
}

TestHome::~TestHome()
{
    restore(configHome_);
    restore(home_);
}

TestHome::Saved TestHome::set(const char* name, const QString& value)
{
    Saved saved{name, qEnvironmentVariableIsSet(name), qgetenv(name)};
    qputenv(name, QFile::encodeName(value));
    return saved;
}

void TestHome::restore(const Saved& saved)
{
    if (saved.wasSet)
        qputenv(saved.name, saved.value);
    else
        qunsetenv(saved.name);
}
