#include "WindowFixture.h"

#include "DiskFiles.h"
#include "FileList.h"
#include "ProgramName.h"
#include "RenamePlan.h"
#include "RenameRun.h"
#include "TApplication.h"

#include <QApplication>
#include <QFile>

WindowFixture::WindowFixture() : home_(TemporaryFolder::Reach::Nobody)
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

QList<RenameResult> WindowFixture::ResultsFromDisk(const RenamePlan& plan)
{
    // By the folder's entries, spelled exactly: on a case-insensitive file system a look by
    // name would find a file under either spelling.
    const QByteArrayList entries = FileNamesIn(plan.folder);
    QList<RenameResult> results;
    for (const RenamePair& pair : plan.pairs) {
        RenameResult r;
        r.oldName = pair.oldName;
        r.newName = pair.newName;
        const bool newThere =
            r.newName.contains('/') ? Exists(plan.folder + '/' + r.newName) : entries.contains(r.newName);
        r.renamed = newThere && !entries.contains(r.oldName);
        results.append(r);
    }
    return results;
}
