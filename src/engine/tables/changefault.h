// What the user is told when a table cannot be changed: one message for one
// cause, whichever format's writer met it and whichever of the table's files
// it was writing, naming the table and what the user can do. The hidden
// stage and journal files of a change are never named.
#pragma once

#include <QString>

namespace engine::changefault {

// Whether files can be made and replaced in the folder: not on a read-only
// file system, and this user may write to it.
bool folderWritable(const QString& directory);
// Why not: EROFS or EACCES, or 0 when it can.
int folderFault(const QString& directory);

// The refusal for a change of the table that failed with the system error
// `error` (errno) in its folder.
QString folderRefusal(const QString& tablePath, int error);

// The refusal for a change that would replace the table's file `filePath`,
// whose mode lets nobody write it.
QString readOnlyFileRefusal(const QString& tablePath, const QString& filePath);

// Throws the refusal above when the file exists and lets nobody write it;
// ownership and permissions are not weighed, so that a file marked
// read-only is also kept by the superuser.
void requireWritableFile(const QString& tablePath, const QString& filePath);

// The refusal for a change whose writing failed as `detail` says (a writer's
// message, which carries the system's reason): a full disk, a read-only
// file system or a refused permission is told as such for the table.
QString writeFault(const QString& tablePath, const QString& detail);

} // namespace engine::changefault
