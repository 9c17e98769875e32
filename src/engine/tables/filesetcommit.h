// Replacing a table's files (.DB with its .MB and .PX, or .DBF with its memo
// file) all at once, so that a process killed at any moment leaves either
// the old table or the new one, never a mix.
//
// The new files are written beside the old ones under hidden stage names
// (".CUSTOMER.DB.new.CUSTOMER.MB") and flushed to disk. Then a journal
// (".CUSTOMER.DB.journal") listing the renames is written under a temporary
// name, flushed and renamed into place: that rename is the moment of the
// change. The renames follow; the journal is removed last. The next process
// that opens the table finishes a journal it finds (every step can be done
// again) and removes stage files that no journal names.
//
// The caller holds the table's change lock (TableLock::ChangeGuard).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {

class FileSetCommit {
public:
    // tablePath: the main file of the table (the .DB or .DBF).
    explicit FileSetCommit(const QString& tablePath);
    ~FileSetCommit(); // without commit(), the stage files are removed
    FileSetCommit(const FileSetCommit&) = delete;
    FileSetCommit& operator=(const FileSetCommit&) = delete;

    // Where the new version of the file `targetFileName` (a name in the
    // table's directory) is to be written. A file that is marked read-only
    // is refused, as is a folder that cannot be written (EngineError).
    QString stagePath(const QString& targetFileName);
    // Takes back a stage path that the writer did not use after all.
    void unstage(const QString& targetFileName);
    // A file of the old set that the new set has no use for.
    void removeOnCommit(const QString& targetFileName);

    // The text with every stage path replaced by its target's path, so that
    // a writer's message names the table's own files.
    QString withTargetNames(const QString& text) const;

    // Flushes the stage files and makes them the table's files. Throws
    // EngineError, leaving the old set, while the journal is not in place;
    // once it is, the change has happened and commit() returns: a later step
    // that fails is left to the next opener (see unfinished()).
    void commit();
    // Why the last steps of a commit were left to the next opener; empty
    // when the commit was finished.
    QString unfinished() const { return unfinished_; }

    // Finishes or undoes a change left by a process that died; harmless
    // when there is none.
    static void recover(const QString& tablePath);
    // Whether a whole journal of a change is in place: the change took place
    // and its last steps are still to be done.
    static bool hasCommittedChange(const QString& tablePath);
    // Whether a change was left half done (a journal or stage files).
    static bool needsRecovery(const QString& tablePath);
    static QString journalPath(const QString& tablePath);

private:
    void writeJournal(const QString& temporary, const QByteArray& text) const;

    struct Rename {
        QString stageName;
        QString targetName;
    };

    QString directory_;
    QString tableFileName_;
    QList<Rename> renames_;
    QStringList removals_;
    bool committed_ = false;
    QString unfinished_;
};

} // namespace engine
