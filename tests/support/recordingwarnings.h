// RecordingWarnings: the engine's warning sink while it lives, keeping every
// warning the engine gives so a test can read them. The session's memory of
// warnings already given is cleared, so each test sees its own.
#pragma once

#include "engine/session.h"

#include <QStringList>

namespace testsupport {

class RecordingWarnings final : public engine::WarningSink {
public:
    RecordingWarnings()
    {
        engine::session().forgetWarnings();
        engine::session().setWarningSink(this);
    }
    ~RecordingWarnings() override { engine::session().setWarningSink(nullptr); }
    RecordingWarnings(const RecordingWarnings&) = delete;
    RecordingWarnings& operator=(const RecordingWarnings&) = delete;

    void warn(const QString& text) override { texts.append(text); }
    QStringList texts;
};

} // namespace testsupport
