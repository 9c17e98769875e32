// ScratchDisk: a small file system of the test's own (a tmpfs of a few
// hundred kilobytes), for the faults of a real disk: full (fill() takes the
// space that is left) or mounted read-only (makeReadOnly()). Mounting needs
// the superuser, as CI runs the tests; elsewhere unavailable() says why and
// the test skips.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class ScratchDisk {
public:
    explicit ScratchDisk(int kilobytes = 512);
    ~ScratchDisk();
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    // Why there is no disk (empty when there is one).
    QString unavailable() const { return unavailable_; }
    QString path() const { return mountPoint_.path(); }
    // Fills the disk with a file of its own, "filler", up to the
    // last byte, so that the next write that needs a block fails with
    // "No space left on device". Answers whether the disk is full.
    bool fill();
    // Frees what fill() took.
    void release();
    bool makeReadOnly();

private:
    QTemporaryDir mountPoint_;
    QString unavailable_;
    bool mounted_ = false;
};

} // namespace testsupport
