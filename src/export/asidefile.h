// AsideFile: a file written beside its chosen name and put in its place by
// one rename once it is whole, so that a failed, cancelled or interrupted
// export leaves nothing half-written under that name (an older file of that
// name stays as it was until the rename). The aside file lies in the same
// folder, on the same file system, so the rename cannot fail for want of
// space; it is removed when the work does not finish.
#pragma once

#include <QFile>
#include <QString>

namespace resultexport {

class AsideFile {
public:
    // Creates the aside file. Throws EngineError naming the folder and the
    // system's reason when it cannot be made (a read-only folder, a missing
    // one, a full disk).
    explicit AsideFile(QString finalPath);
    ~AsideFile();
    AsideFile(const AsideFile&) = delete;
    AsideFile& operator=(const AsideFile&) = delete;

    const QString& finalPath() const { return finalPath_; }
    const QString& asidePath() const { return asidePath_; }
    QString folder() const;
    // The aside file, open for writing.
    QFile& file() { return file_; }

    // Closes the file if still open (an error it shows raised), syncs it
    // to the disk and renames it to the chosen name. Throws EngineError.
    void commit();

private:
    [[noreturn]] void fail(const QString& what, int error) const;

    QString finalPath_;
    QString asidePath_;
    QFile file_;
    bool committed_ = false;
};

} // namespace resultexport
