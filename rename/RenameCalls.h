#pragma once

#include "FileIdentity.h"

#include <QByteArrayList>
#include <QtGlobal>

// The system calls of a rename that never replaces, one per step, each giving 0 or the errno of
// its failure. Names are relative to the folder open as `dirFd`. The batch uses these as they
// are; a test derives from them to refuse any step, or to play a file system it cannot mount, and
// the preview's dry run plays the folders it touches.
class RenameCalls
{
public:
    virtual ~RenameCalls() = default;

    virtual int renameNoReplace(int dirFd, const char* oldName, const char* newName) const; // renameat2
    virtual int link(int dirFd, const char* oldName, const char* newName) const;
    virtual int unlink(int dirFd, const char* name) const;
    // An empty file made only if the name is free (mknodat, or O_CREAT | O_EXCL), and what it is.
    virtual int createFile(int dirFd, const char* name, FileIdentity& made) const;
    // An empty folder made only if the name is free, and what it is.
    virtual int createFolder(int dirFd, const char* name, FileIdentity& made) const;
    virtual int removeFolder(int dirFd, const char* name) const;
    // renameat: replaces what the new name holds.
    virtual int rename(int dirFd, const char* oldName, const char* newName) const;
    // What the name itself is (a link is not followed).
    virtual int identify(int dirFd, const char* name, FileIdentity& found) const;
    // The names of the folder's entries, without "." and "..".
    virtual int readNames(int dirFd, QByteArrayList& names) const;
    // Whether the kernel lets this user take the name out of its folder (its may_delete): EPERM
    // where the file or its folder is immutable or append-only, or the folder is sticky and
    // neither it nor the file is this user's; else the errno of looking, or 0.
    virtual int mayRemove(int dirFd, const char* name) const;

    // Told by a run before the calls of each of its pairs, also of a pair that makes none, with
    // the pair's index in the run: a model of the folders knows which names come next. The system
    // has no use for it.
    virtual void atPair(qsizetype /*index*/) const {}

    static const RenameCalls& System();
};
