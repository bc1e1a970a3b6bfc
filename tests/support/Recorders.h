#pragma once

#include "HelpViewer.h"
#include "MessageBoxes.h"
#include "Shell.h"

#include <QList>
#include <QString>

// Stand-ins for what leaves the program: each keeps what it was asked.
struct RecordingShell : Shell
{
    QStringList opened;
    void open(const QString& address) override { opened << address; }
};

struct HelpRequest
{
    QString file;
    int command;
    int data;
};

struct RecordingHelpViewer : HelpViewer
{
    QList<HelpRequest> requests;
    int closes = 0;
    void request(const QString& file, int command, int data) override
    {
        requests.append({file, command, data});
    }
    void close() override { ++closes; }
};

struct MessageRecord
{
    QString kind; // "warning" or "critical"
    QString title;
    QString text;
    QString note; // shown under the text, apart from it
};

struct RecordingMessageBoxes : MessageBoxes
{
    QList<MessageRecord> shown;
    void warning(QWidget*, const QString& title, const QString& text) override
    {
        shown.append({QStringLiteral("warning"), title, text, {}});
    }
    void warningWithNote(QWidget*, const QString& title, const QString& text, const QString& note) override
    {
        shown.append({QStringLiteral("warning"), title, text, note});
    }
    void critical(QWidget*, const QString& title, const QString& text) override
    {
        shown.append({QStringLiteral("critical"), title, text, {}});
    }
};

// Installs fresh recorders in place of whatever was installed, and hands them out. Platform owns
// them: they stay installed after this object has gone, until the next Recorders replaces (and
// frees) them, so that nothing a test does afterwards reaches the desktop.
class Recorders
{
public:
    Recorders();
    RecordingShell* shell;
    RecordingHelpViewer* help;
    RecordingMessageBoxes* messages;
};
