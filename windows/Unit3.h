#pragma once

#include "DryRun.h"
#include "Numbering.h"

#include <QString>
#include <QWidget>

class FileList;
class NewNamesModel;
class QLabel;
class QTreeView;

// The preview window "Новые имена": what the main window's batch would do now, file by file, with
// a first line that counts the files it would rename. The main window keeps it up to date while it
// is shown; closing it only hides it.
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

    // Shows the dry run of the batch of `list` with these parts of the new names.
    void ShowNewNames(const FileList& list, const QString& prefix, const QString& suffix, int digitCount,
                      Numbering numbering = {});

    NewNamesModel* Model() const { return model_; }

    // Centres the window on the screen the first time it is shown.
    void setVisible(bool visible) override;

private:
    NewNamesModel* model_;
    DryRunner dryRunner_; // keeps the folder's entries from one keystroke to the next
    bool placed_ = false;
};

extern TForm3* Form3;
