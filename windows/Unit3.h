#pragma once

#include "DryRun.h"
#include "FileName.h"
#include "NewNamesModel.h"
#include "NewestRequest.h"
#include "Numbering.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

class FileList;
class FolderWatch;
class NewNamesModel;
class QLabel;
class QTimer;
class QTreeView;

// The preview window "Новые имена": what the main window's batch would do now, file by file, with
// a first line that counts the files it would rename. The main window keeps it up to date while it
// is shown; closing it only hides it.
//
// The dry run reads the folder, which a slow or hung disk can make wait, so it runs off the
// window's thread. A run that ends within a short wait shows at once, as if it had run here; a
// longer one shows when it ends, unless a newer request has come: then it is stopped and only the
// newest is shown (NewestRequest). While a run goes on for long, the first line says that the
// folder is being read.
class TForm3 : public QWidget
{
    Q_OBJECT
public:
    // The main window, whose window this one belongs to: no taskbar button of its own, above the
    // main window, and it goes and comes back with it.
    explicit TForm3(QWidget* mainWindow = nullptr);
    ~TForm3() override;

    QLabel* Label1;
    QTreeView* ListView1;

    // Shows the dry run of the batch of `list` with these parts of the new names, at once where it
    // ends within kRunWait, later otherwise.
    void ShowNewNames(const FileList& list, const QString& prefix, const QString& suffix, int digitCount,
                      Numbering numbering = {});

    // How long a request waits for its run before the window goes on without it.
    static constexpr std::chrono::milliseconds kRunWait{50};
    // The most a busy machine can make the window wait for kRunWait of the run's own time.
    static constexpr std::chrono::milliseconds kLongestRunWait{1500};
    // How long a run goes on before the first line says that the folder is being read: a large
    // folder on a quick disk takes a few tenths of a second, and its rows simply follow.
    static constexpr std::chrono::milliseconds kReadingShownAfter{500};
    // Whether a run's result is still to come.
    bool Running() const { return runs_.waiting(); }

    NewNamesModel* Model() const { return model_; }

    // A batch or its undo is about to change the list's names: a closed preview lets go of its
    // rows now rather than once the list is read again after it, so that they are not held while
    // the batch runs. An open preview keeps them, and shows the new names when the list has them.
    void ListAboutToBeRenamed();

    // Opens beside the main window the first time (made smaller where that is what it takes), and
    // where it was left afterwards, always whole on the screen.
    void setVisible(bool visible) override;

protected:
    // Esc closes the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What a dry run needs, copied from the main window's list and fields.
    struct Request
    {
        QByteArray folder;
        QList<FileName> names;
        QString prefix;
        QString suffix;
        int digitCount = 0;
        Numbering numbering;
    };
    // A dry run's rows with their first line, both made on the run's thread.
    struct Preview
    {
        QByteArray folder;
        NewNamesModel::Rows rows;
        QString summary;
    };

    std::shared_ptr<BackgroundJob<Preview>> startRun(const Request& request, bool earlierStillRuns);
    void showPreview(Preview preview);
    void showReading();
    void dropRun();
    // The list of the rows, as the window shows it.
    QTreeView* makeView();
    void dropRows();
    void stopWatchingList();

    NewNamesModel* model_;
    // Keeps the folder's entries from one keystroke to the next; used by one run at a time, which
    // shares it while it runs.
    std::shared_ptr<DryRunner> dryRunner_;
    NewestRequest<Request, Preview> runs_;
    QByteArray shownFolder_; // of the rows shown
    QTimer* readingTimer_;
    FolderWatch* watch_; // the folder shown, while shown: another program's changes show too
    bool placed_ = false;
    QPointer<const FileList> list_;                      // of the rows shown
    std::array<QMetaObject::Connection, 2> listChanges_; // while hidden: a change of the list drops the rows
};

extern TForm3* Form3;
