// engine::Session: the process's one session, its warnings passed on once.
#include "session.h"

#include <QDebug>

namespace engine {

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
