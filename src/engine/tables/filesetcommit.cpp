// Stage files, the change journal and its recovery (see filesetcommit.h for
// the order of the steps, which is what makes a change atomic).

#include "filesetcommit.h"

#include "changefault.h"

#include "engine/engineerror.h"
#include "engine/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

// parseJournal() demands this header and the end line to the letter. If either text changes,
// recover() takes a journal already on disk for a broken one and drops it with its stage files.
const QLatin1String journalHeader("brindor table change 1");
const QLatin1String journalEnd("end");

// Reads errno as it stands, so it has to run before any other call that may set it.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// For CUSTOMER.DB this gives ".CUSTOMER.DB.new.". stagePath() adds the target's name to it, and
// the recovery finds leftovers by it, so both sides must build it here.
QString stagePrefix(const QString& tableFileName)
{
    return QLatin1Char('.') + tableFileName + QStringLiteral(".new.");
}

// fsync on a file makes its contents last through a power failure; on a directory it does the same
// for the names in it, that is for renames and removals.
void syncPath(const QString& path, bool directory)
{
    const QByteArray name = QFile::encodeName(path);
    // A directory can be opened for reading only, and O_DIRECTORY makes the open fail when the
    // path is something else.
    const int fd = ::open(name.constData(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        throw EngineError(QStringLiteral("Cannot open %1 to flush it: %2").arg(path, systemError()));
    const int result = ::fsync(fd);
    // close() may overwrite errno, so the error of fsync is kept across it and put back for
    // systemError().
    const int error = errno;
    ::close(fd);
    if (result != 0) {
        errno = error;
        throw EngineError(QStringLiteral("Cannot flush %1 to disk: %2").arg(path, systemError()));
    }
}

// rename(2) replaces an existing target in one step, so another process sees the old file or the
// new one under the name. Stage and target lie in one directory, hence on one file system.
void renameFile(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw EngineError(QStringLiteral("Cannot rename %1 to %2: %3").arg(from, to, systemError()));
}

// A file that is already gone counts as removed; this is what lets a journal's removals be
// repeated.
void removeIfPresent(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw EngineError(QStringLiteral("Cannot remove %1: %2").arg(path, systemError()));
}

// A file replaced by a change keeps who may read and write it.
void keepMode(const QString& target, const QString& stage)
{
    struct stat info { };
    if (::stat(QFile::encodeName(target).constData(), &info) == 0)
        ::chmod(QFile::encodeName(stage).constData(), info.st_mode & 07777);
}

bool exists(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), F_OK) == 0;
}

// A journal names files of one directory only: no separators, no "." or "..".
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
        name != QLatin1String("..");
}

// Holds bare file names; applyJournal() joins them with the table's directory.
struct Journal {
    QList<QPair<QString, QString>> renames; // stage name, target name
    QStringList removals;
};

// Lines: the header, "rename\tSTAGE\tTARGET", "remove\tTARGET", "end".
QByteArray journalText(const Journal& journal)
{
    QString text = journalHeader + QLatin1Char('\n');
    // Both names go into one arg() call, which fills all places at once, so a "%2" within a stage
    // name is not taken for a place to fill.
    for (const auto& rename : journal.renames)
        text += QStringLiteral("rename\t%1\t%2\n").arg(rename.first, rename.second);
    for (const QString& removal : journal.removals)
        text += QStringLiteral("remove\t%1\n").arg(removal);
    // Written last, so a journal that was cut short lacks it and is refused.
    text += journalEnd + QLatin1Char('\n');
    return text.toUtf8();
}

// A journal may only put this table's stage files in place and remove files
// of this table (its companions and indexes share its base name).
bool belongsToTable(const QString& name, const QString& tableFileName)
{
    // The base name runs up to the last dot and case does not count: "customer.MB" belongs to
    // "CUSTOMER.DB", "ORDERS.MB" does not.
    return isPlainFileName(name) &&
        QFileInfo(name).completeBaseName().compare(QFileInfo(tableFileName).completeBaseName(), Qt::CaseInsensitive) ==
        0;
}

// Why a journal is not acted on: the line (1 for the header) and what is
// wrong with it. A journal that this system wrote has no such line, so one
// that has it was damaged or is not ours.
struct JournalFault {
    int line = 0; // 0: the journal is whole and ours
    QString why;
};

// A name the journal can carry out: UTF-8 as written, short enough for a
// file name of the file system.
QString nameFault(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = decoder(bytes);
    if (decoder.hasError())
        return QStringLiteral("a name that is not UTF-8");
    if (QFile::encodeName(name).size() > NAME_MAX)
        return QStringLiteral("a name too long for a file");
    return {};
}

JournalFault parseJournal(const QByteArray& bytes, const QString& tableFileName, Journal& journal)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.first() != journalHeader.latin1())
        return {1, QStringLiteral("not a change journal")};
    const QString stage = stagePrefix(tableFileName);
    bool ended = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        const QByteArray& line = lines[i];
        if (ended) {
            if (!line.isEmpty())
                return {lineNumber, QStringLiteral("a line after its end")};
            continue;
        }
        if (line == journalEnd.latin1()) {
            ended = true;
            continue;
        }
        const QList<QByteArray> parts = line.split('\t');
        for (qsizetype part = 1; part < parts.size(); ++part) {
            const QString fault = nameFault(parts[part]);
            if (!fault.isEmpty())
                return {lineNumber, fault};
        }
        const QString first = parts.size() > 1 ? QString::fromUtf8(parts[1]) : QString();
        const QString second = parts.size() > 2 ? QString::fromUtf8(parts[2]) : QString();
        if (parts.size() == 3 && parts[0] == "rename" && belongsToTable(second, tableFileName) &&
            first == stage + second)
            journal.renames.append({first, second});
        else if (parts.size() == 2 && parts[0] == "remove" && belongsToTable(first, tableFileName) &&
                 first.compare(tableFileName, Qt::CaseInsensitive) != 0)
            journal.removals.append(first);
        else
            return {lineNumber, QStringLiteral("a step this table's change cannot have")};
    }
    if (!ended)
        return {static_cast<int>(lines.size()), QStringLiteral("no end")};
    return {};
}

// Every step can be repeated: a rename whose stage file is gone was done.
void applyJournal(const QString& directory, const Journal& journal)
{
    const QDir dir(directory);
    for (const auto& rename : journal.renames) {
        const QString stage = dir.filePath(rename.first);
        if (exists(stage))
            renameFile(stage, dir.filePath(rename.second));
    }
    for (const QString& removal : journal.removals)
        removeIfPresent(dir.filePath(removal));
    // The renames must be on disk before the caller deletes the journal; otherwise a power failure
    // could lose both and leave a mix of files.
    syncPath(directory, true);
}

bool hasStageFiles(const QString& directory, const QString& tableFileName)
{
    const QString prefix = stagePrefix(tableFileName);
    // Stage names begin with a dot, so they are listed only with QDir::Hidden.
    const QStringList names = QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(names.begin(), names.end(), [&](const QString& name) { return name.startsWith(prefix); });
}

void removeStageFiles(const QString& directory, const QString& tableFileName)
{
    const QDir dir(directory);
    const QString prefix = stagePrefix(tableFileName);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(prefix))
            removeIfPresent(dir.filePath(name));
    }
}

} // namespace

FileSetCommit::FileSetCommit(const QString& tablePath)
    : directory_(QFileInfo(tablePath).absolutePath()), tableFileName_(QFileInfo(tablePath).fileName())
{
}

// After a commit the stage files are left alone: a journal that could not be carried out to its
// end still needs them.
FileSetCommit::~FileSetCommit()
{
    if (committed_)
        return;
    const QDir dir(directory_);
    // Calls unlink directly and ignores its result, because removeIfPresent() throws and a
    // destructor may run while another exception is under way.
    for (const Rename& rename : renames_)
        ::unlink(QFile::encodeName(dir.filePath(rename.stageName)).constData());
}

// Table::diskChanged() looks at this path too, to notice a change whose last steps are still to be
// done.
QString FileSetCommit::journalPath(const QString& tablePath)
{
    const QFileInfo info(tablePath);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".journal");
}

QString FileSetCommit::stagePath(const QString& targetFileName)
{
    const QDir dir(directory_);
    changefault::requireWritableFile(dir.filePath(tableFileName_), dir.filePath(targetFileName));
    const QString stageName = stagePrefix(tableFileName_) + targetFileName;
    renames_.append({stageName, targetFileName});
    const QString path = dir.filePath(stageName);
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw EngineError(changefault::folderRefusal(dir.filePath(tableFileName_), errno));
    return path;
}

void FileSetCommit::unstage(const QString& targetFileName)
{
    const QDir dir(directory_);
    // Runs backwards so that removeAt() does not shift entries still to be looked at.
    for (qsizetype i = renames_.size() - 1; i >= 0; --i) {
        if (renames_[i].targetName == targetFileName) {
            removeIfPresent(dir.filePath(renames_[i].stageName));
            renames_.removeAt(i);
        }
    }
}

QString FileSetCommit::withTargetNames(const QString& text) const
{
    QString result = text;
    const QDir dir(directory_);
    for (const Rename& rename : renames_)
        result.replace(dir.filePath(rename.stageName), dir.filePath(rename.targetName));
    return result;
}

void FileSetCommit::removeOnCommit(const QString& targetFileName)
{
    const QDir dir(directory_);
    changefault::requireWritableFile(dir.filePath(tableFileName_), dir.filePath(targetFileName));
    removals_.append(targetFileName);
}

// The journal under its temporary name, flushed; on a failure nothing of it
// is left, and the message names the table, not the hidden file.
void FileSetCommit::writeJournal(const QString& temporary, const QByteArray& text) const
{
    const QString table = QDir(directory_).filePath(tableFileName_);
    const QByteArray name = QFile::encodeName(temporary);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw EngineError(changefault::folderRefusal(table, errno));
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, static_cast<size_t>(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    const bool whole = written == text.size() && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!whole) {
        ::unlink(name.constData());
        throw EngineError(changefault::folderRefusal(table, error));
    }
}

void FileSetCommit::commit()
{
    const QDir dir(directory_);
    Journal journal;
    for (const Rename& rename : renames_) {
        const QString stage = dir.filePath(rename.stageName);
        if (!exists(stage))
            throw EngineError(QStringLiteral("The new file %1 of table %2 was not written").arg(stage, tableFileName_));
        keepMode(dir.filePath(rename.targetName), stage);
        try {
            syncPath(stage, false);
        } catch (const EngineError&) {
            throw EngineError(changefault::folderRefusal(dir.filePath(tableFileName_), errno));
        }
        journal.renames.append({rename.stageName, rename.targetName});
    }
    journal.removals = removals_;

    const QString journalFile = journalPath(dir.filePath(tableFileName_));
    writeJournal(journalFile + QStringLiteral(".tmp"), journalText(journal));
    try {
        renameFile(journalFile + QStringLiteral(".tmp"), journalFile);
    } catch (const EngineError&) {
        const int error = errno;
        ::unlink(QFile::encodeName(journalFile + QStringLiteral(".tmp")).constData());
        throw EngineError(changefault::folderRefusal(dir.filePath(tableFileName_), error));
    }
    // From here on the new set is the table, whatever happens: a step that
    // fails now is left to the next opener, which finds the journal.
    committed_ = true;
    try {
        syncPath(directory_, true);
        applyJournal(directory_, journal);
        removeIfPresent(journalFile);
        syncPath(directory_, true);
    } catch (const EngineError& error) {
        unfinished_ = error.message();
    }
}

bool FileSetCommit::hasCommittedChange(const QString& tablePath)
{
    QFile file(journalPath(tablePath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Journal journal;
    return parseJournal(file.read(1 << 20), QFileInfo(tablePath).fileName(), journal).line == 0;
}

bool FileSetCommit::needsRecovery(const QString& tablePath)
{
    const QFileInfo info(tablePath);
    const QString journalFile = journalPath(tablePath);
    return exists(journalFile) || exists(journalFile + QStringLiteral(".tmp")) ||
        hasStageFiles(info.absolutePath(), info.fileName());
}

void FileSetCommit::recover(const QString& tablePath)
{
    const QFileInfo info(tablePath);
    const QString directory = info.absolutePath();
    const QString journalFile = journalPath(tablePath);
    const QString journalTemporary = journalFile + QStringLiteral(".tmp");
    const bool hasJournal = exists(journalFile);
    // The common case, a table nobody left half changed, costs no writes, so
    // tables in folders that cannot be written open as well.
    if (!hasJournal && !exists(journalTemporary) && !hasStageFiles(directory, info.fileName()))
        return;
    removeIfPresent(journalTemporary);
    if (hasJournal) {
        QFile file(journalFile);
        if (!file.open(QIODevice::ReadOnly))
            throw EngineError(QStringLiteral("Cannot read the change journal %1 of table %2: %3")
                                  .arg(journalFile, tablePath, file.errorString()));
        Journal journal;
        const JournalFault fault = parseJournal(file.read(1 << 20), info.fileName(), journal);
        file.close();
        // Only a whole journal of ours marks a change that took place; any
        // other leaves the table's files as they are, so that a damaged
        // journal never keeps a table from being opened.
        if (fault.line == 0)
            applyJournal(directory, journal);
        else
            session().warn(QStringLiteral("The change journal %1 of table %2 is damaged at line %3 (%4); the change it "
                                          "records was not made, and the table is as it was last committed")
                               .arg(journalFile, tablePath)
                               .arg(fault.line)
                               .arg(fault.why));
        removeIfPresent(journalFile);
    }
    removeStageFiles(directory, info.fileName());
    syncPath(directory, true);
}

} // namespace engine
