// engine::Session: the process's one session, its warnings passed on once, its server connections.
#include "session.h"

#include "server/serverconnections.h"

#include <QDebug>

namespace engine {

Session::Session() : serverConnections_(std::make_unique<server::ServerConnections>()) { }

Session::~Session() = default;

void Session::warn(const QString& text)
{
    if (warned_.contains(text))
        return;
    warned_.insert(text);
    if (sink_)
        sink_->warn(text);
    else
        qWarning().noquote() << text;
}

Session& session()
{
    static Session theSession;
    return theSession;
}

} // namespace engine
