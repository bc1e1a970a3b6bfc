#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void LoadQtTranslations(QCoreApplication& app)
{
    LoadQtTranslations(app, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

void LoadQtTranslations(QCoreApplication& app, const QString& folder)
{
    // Debian's qt6-translations-l10n ships one catalogue per module; the widgets' texts are in
    // qtbase. The translator belongs to the application, so it lives as long as the texts are used.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ru"), folder) && app.installTranslator(translator))
        return;
    delete translator;
}
