#pragma once

#include "Recorders.h"
#include "RenameRun.h"
#include "TestHome.h"
#include "Unit1.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// A home folder of the test's own with an empty Desktop, recorders for what leaves the program,
// and main windows shown on it, headless, sorting in English.
class WindowFixture
{
public:
    WindowFixture();

    QByteArray home() const;
    QByteArray desktop() const;
    // Why `nobody` cannot reach the home folder here; empty when it can.
    QString nobodyWhyNot() const { return home_.nobodyWhyNot(); }

    // Fresh recorders, so that each case sees only its own messages.
    void record();
    RecordingMessageBoxes& messages() const { return *recorders_->messages; }

    // A shown, active main window, its list moved to `folder` unless that is empty.
    std::unique_ptr<TForm1> shownForm(const QByteArray& folder = {}) const;

    // The results a window's batch must have had for the pairs of `plan`, read back from the disk:
    // a listed file that is gone from the folder's entries while its new name is there was renamed.
    static QList<RenameResult> ResultsFromDisk(const RenamePlan& plan);

private:
    TestHome home_;
    std::unique_ptr<Recorders> recorders_;
};
