#include "WindowFixture.h"

#include "DiskFiles.h"
#include "FileList.h"
#include "ProgramName.h"
#include "RenameBatch.h"
#include "TApplication.h"

#include <QApplication>

WindowFixture::WindowFixture()
{
    // Readable by `nobody`, for the cases that drop root's rights.
    ChangeMode(home(), 0755);
    // As start-up sets it; the tests compare the boxes' titles with the text itself.
    if (TApplication* app = TApplication::instance())
        app->setTitle(ProgramName());
    record();
}

QByteArray WindowFixture::home() const
{
    return QFile::encodeName(home_.path());
}

QByteArray WindowFixture::desktop() const
{
    return home() + "/Desktop";
}

void WindowFixture::record()
{
    recorders_ = std::make_unique<Recorders>();
}

std::unique_ptr<TForm1> WindowFixture::shownForm(const QByteArray& folder) const
{
    auto form = std::make_unique<TForm1>();
    form->Files()->setCollationLocale(QLocale(QLocale::English));
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!folder.isEmpty())
        form->Files()->takePath(QFile::decodeName(folder));
    return form;
}

QList<RenameResult> WindowFixture::ResultsFromDisk(const QByteArrayList& listed, const QByteArray& folder,
                                                   const QString& prefix)
{
    QList<RenameResult> results;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        RenameResult r;
        r.oldName = listed[i];
        const qsizetype dot = listed[i].lastIndexOf('.');
        r.newName =
            prefix.toUtf8() + QByteArray::number(i + 1) + (dot < 0 ? QByteArray() : listed[i].mid(dot));
        r.renamed = Exists(folder + '/' + r.newName) && !Exists(folder + '/' + r.oldName);
        results.append(r);
    }
    return results;
}
