// ToolWarnings: the warning sink of a command-line tool. While it lives, what
// the engine read in a way the user should know of (a missing memo file, a
// damaged line of the link file) is said on standard error as
// "TOOL: warning: TEXT", and the tool goes on with what it could read.
#pragma once

#include "engine/session.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

class ToolWarnings : public engine::WarningSink {
public:
    explicit ToolWarnings(const char* tool) : tool_(tool) { engine::session().setWarningSink(this); }
    ~ToolWarnings() override { engine::session().setWarningSink(nullptr); }
    ToolWarnings(const ToolWarnings&) = delete;
    ToolWarnings& operator=(const ToolWarnings&) = delete;

    void warn(const QString& text) override
    {
        std::fprintf(stderr, "%s: warning: %s\n", tool_, text.toUtf8().constData());
    }

private:
    const char* tool_;
};
