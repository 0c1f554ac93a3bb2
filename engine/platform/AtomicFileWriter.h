#pragma once
// Whole-file writes that never leave half a file at their target: the bytes
// go to a fresh file beside it, "<file>.tmp.<process id>.<serial>", are
// made durable, and that file is renamed over the target.
//
// A writer killed before the rename leaves its temporary file behind. So
// that such files do not pile up, each writer holds an exclusive lock
// (flock) on its temporary file from before it has a name in the folder
// until after the rename: the file is made without a name (O_TMPFILE),
// locked, and only then linked under its name, so nobody looking through
// the folder ever sees a running write's file unlocked. The kernel drops
// the lock when the writer ends, however it ends. A temporary file nobody
// holds is therefore one whose write will never finish, whichever process
// has its id today (ids are reused, and another client on the same folder
// may run in another process namespace).
//
// Such files are looked for once in a run in each folder, at the first
// write into it (at most 4,096 of them; the rest wait for a later run), and
// what that look found goes at the first write of its file in the run.
// Later writes read nothing of the folder, so what a write costs does not
// grow with the folder it writes into; files that writes killed during the
// run leave go in the next. The run remembers the kFoldersRemembered folders
// written into last; one it has forgotten is looked through again at its
// next write, as at the first of a run. A caller may also ask for a fresh
// look (the preferences store, when it opens its file). Only names of exactly
// the temporary form of the file written, in its folder, are touched: never
// another file, never a symbolic link (nor what it points to), never a file
// that is not regular, never one a running writer holds, in this process or
// another. (On a file system that cannot make a file without a name, the
// file is made under its name and locked just after; a write in another
// process that makes its file in the very instant a removal looks at it may
// find it taken and makes another; within a process that never happens.)
//
// On a file system without flock, writers write unlocked and nothing there
// is removed. Any thread may use this class; one object per write.

#include <cstddef>
#include <string>

namespace e2d {

class AtomicFileWriter {
public:
    // How many folders a run remembers having looked through, so that a
    // long run writing into ever new folders keeps a bounded record.
    static constexpr std::size_t kFoldersRemembered = 64;

    // Writes `size` bytes to `path`, replacing what was there; false (with
    // one log line naming the file) when it could not, the target then
    // being as it was. The first write of a file in a run removes its
    // unfinished temporary files first, so a disk they filled has room
    // again. `mode`: the new file's permissions (less the process's umask).
    static bool write(const std::string& path, const unsigned char* bytes, std::size_t size, unsigned mode = 0666);

    // A write whose bytes come in parts (an encoder writing as it goes):
    // removes the target's unfinished temporary files as `write` does and
    // makes this write's own, locked; one log line naming the file when it
    // cannot.
    explicit AtomicFileWriter(const std::string& path, unsigned mode = 0666);
    // A write not committed leaves the target as it was, and its temporary
    // file goes.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool isOpen() const { return _fd >= 0; }
    // The temporary file, for a writer of its own (through a duplicate, so
    // closing that leaves this one and its lock).
    int fd() const { return _fd; }
    // Adds bytes to the file; false once any part could not be written.
    bool append(const unsigned char* bytes, std::size_t size);
    // Makes the bytes durable and puts the file in the target's place;
    // false (with one log line naming the file) when it could not, or an
    // append failed, the target then being as it was.
    bool commit();

    // Removes the temporary files of writes to `path` that will never
    // finish, logging one line for each; returns how many went. Reads the
    // whole folder again, whatever this run has seen of it.
    static std::size_t removeUnfinished(const std::string& path);

    // Whether `entryName` (a name in a folder, no separator) is one this
    // class gives the temporary files of a target named `fileName`:
    // "<fileName>.tmp.<id>.<serial>", both numbers in decimal without a
    // leading zero, the id above 0.
    static bool isTemporaryNameOf(const std::string& entryName, const std::string& fileName);

    // Called with the temporary file's path once every byte of it is
    // durable, before it takes the target's place; null for none.
    static void setBeforeRenameForTesting(void (*hook)(const std::string& temporaryPath));
    // Called once a write's temporary file has its name in the folder,
    // before any byte is written to it; null for none.
    static void setOnceNamedForTesting(void (*hook)());
    // Forgets which folders this run has looked through, as a new run would.
    static void forgetFoldersForTesting();

private:
    // Removes what a look through the folder of `path` found of unfinished
    // writes of it and no write of it has yet dealt with; `fresh`: look
    // again even when this run already has.
    static std::size_t removeLeftovers(const std::string& path, bool fresh);
    // Makes this write's file without a name, locks it and links it under
    // its name; false when the file system cannot, or no name was free.
    bool makeNamelessThenName(unsigned mode);
    std::string nextTemporaryPath() const;
    // Ends the write: the temporary file closed and, unless it took the
    // target's place, removed.
    void abandon();

    std::string _path;
    std::string _temp;
    int _fd = -1;
    // Why an append failed; empty while all went well.
    std::string _failure;
};

} // namespace e2d
