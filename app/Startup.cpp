#include "Startup.h"

#include "TApplication.h"

#include <QWidget>

int Startup(TApplication& app)
{
    app.setTitle(QStringLiteral("Квилтон"));
    app.setHelpFile(QStringLiteral("help.hlp"));
    QWidget window;
    window.setWindowTitle(app.title());
    window.show();
    return app.exec();
}
