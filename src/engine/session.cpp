#include "session.h"

namespace engine {

Session& session()
{
    static Session theSession;
    return theSession;
}

} // namespace engine
