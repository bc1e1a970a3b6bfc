#pragma once

#include <QString>

class QCoreApplication;

// Loads Qt's own Russian texts (dialog buttons, edit menus) and installs them in `app`. The
// program speaks Russian whatever the system's locale, so Russian is loaded always. A missing
// catalogue leaves Qt's English texts; the program works all the same.
void LoadQtTranslations(QCoreApplication& app);

// As above, from the catalogues in `folder` instead of Qt's translations folder.
void LoadQtTranslations(QCoreApplication& app, const QString& folder);
