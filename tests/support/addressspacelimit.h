// AddressSpaceLimit: while it lives, the process may map only `headroom`
// bytes more than it has mapped now, so that an allocation sized by a number
// read from a hostile file fails at once (std::bad_alloc) instead of taking
// the machine's memory. Builds with AddressSanitizer reserve terabytes of
// shadow memory up front, so there it sets no limit.
#pragma once

#include <QFile>
#include <QtGlobal>

#include <sys/resource.h>

namespace testsupport {

class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(qint64 headroom)
    {
#if defined(__SANITIZE_ADDRESS__)
        Q_UNUSED(headroom);
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        Q_UNUSED(headroom);
#else
        limit(headroom);
#endif
#else
        limit(headroom);
#endif
    }
    ~AddressSpaceLimit()
    {
        if (set_)
            setrlimit(RLIMIT_AS, &old_);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    void limit(qint64 headroom)
    {
        if (getrlimit(RLIMIT_AS, &old_) != 0)
            return;
        rlimit lowered = old_;
        lowered.rlim_cur = rlim_t(mappedBytes() + headroom);
        if (old_.rlim_cur != RLIM_INFINITY && lowered.rlim_cur > old_.rlim_cur)
            return;
        set_ = setrlimit(RLIMIT_AS, &lowered) == 0;
    }

    // VmSize of /proc/self/status, in bytes.
    static qint64 mappedBytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("VmSize:"))
                return line.mid(7).trimmed().split(' ').front().toLongLong() * 1024;
        }
        return 0;
    }

    rlimit old_{};
    bool set_ = false;
};

} // namespace testsupport
