#include "TestHome.h"

#include <QDir>
#include <QFile>

TestHome::TestHome()
    : valid_(dir_.isValid() && QDir(dir_.path()).mkpath(QStringLiteral("Desktop"))),
      home_(set("HOME", dir_.path())),
      configHome_(set("XDG_CONFIG_HOME", filePath(QStringLiteral(".config"))))
{}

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
