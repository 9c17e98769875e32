// engine::server::PgLibrary: the client library opened with dlopen and its
// functions looked up by name; pq(), the process's one.
#include "pglibrary.h"

#include "engine/engineerror.h"

#include <QFile>
#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace engine::server {
namespace {

// Loads the PostgreSQL client library at the first call of pq() and hands out a table of its
// functions. The constructor opens the file and fills the whole table or throws, so a library that
// lacks one function is not used at all. The file name and the loading are guarded by one mutex,
// while the finished object is published through an atomic pointer that later calls read without
// locking. useFile() therefore has to come before the first successful pq().
QString loaderReason()
{
    // dlerror forgets the error once it is read, so this must run straight after the call that
    // failed.
    const char* reason = dlerror();
    return reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown reason");
}

std::mutex& loadMutex()
{
    // Made on first use, so it is ready even for a caller that runs while other static objects are
    // still being set up.
    static std::mutex mutex;
    return mutex;
}

QString& fileToLoad()
{
    static QString fileName = QString::fromLatin1(PgLibrary::defaultFileName);
    return fileName;
}

std::atomic<const PgLibrary*> loadedLibrary{nullptr};

} // namespace

void PgLibrary::Close::operator()(void* handle) const
{
    dlclose(handle);
}

PgLibrary::PgLibrary(const QString& fileName) : fileName_(fileName)
{
    // RTLD_NOW reports unresolved symbols here and not in the middle of a later call; RTLD_LOCAL
    // keeps the library's symbols from serving other libraries.
    handle_.reset(dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL));
    if (!handle_)
        throw EngineError(QStringLiteral("The PostgreSQL client library %1 cannot be loaded, so no server alias can "
                                         "be used: %2")
                              .arg(fileName, loaderReason()));
    // Each slot is looked up by its own name, so no two functions of one type can be swapped.
    const auto resolve = [this](auto& slot, const char* name) {
        // Clears an older error, so the reason given below belongs to this lookup.
        dlerror();
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle_.get(), name));
        if (!slot)
            throw EngineError(QStringLiteral("The PostgreSQL client library %1 lacks the function %2, so no server "
                                             "alias can be used: %3")
                                  .arg(fileName_, QLatin1String(name), loaderReason()));
    };
// The name is used twice, as the slot and as text: PQfinish gives resolve(functions_.PQfinish,
// "PQfinish").
#define BRINDOR_RESOLVE(function) resolve(functions_.function, #function)
    BRINDOR_RESOLVE(PQconnectStartParams);
    BRINDOR_RESOLVE(PQconnectPoll);
    BRINDOR_RESOLVE(PQresetStart);
    BRINDOR_RESOLVE(PQresetPoll);
    BRINDOR_RESOLVE(PQfinish);
    BRINDOR_RESOLVE(PQstatus);
    BRINDOR_RESOLVE(PQtransactionStatus);
    BRINDOR_RESOLVE(PQsocket);
    BRINDOR_RESOLVE(PQuser);
    BRINDOR_RESOLVE(PQerrorMessage);
    BRINDOR_RESOLVE(PQconnectionNeedsPassword);
    BRINDOR_RESOLVE(PQsetErrorVerbosity);
    BRINDOR_RESOLVE(PQconninfo);
    BRINDOR_RESOLVE(PQconninfoFree);
    BRINDOR_RESOLVE(PQgetCancel);
    BRINDOR_RESOLVE(PQfreeCancel);
    BRINDOR_RESOLVE(PQcancel);
    BRINDOR_RESOLVE(PQexecParams);
    BRINDOR_RESOLVE(PQsendQueryParams);
    BRINDOR_RESOLVE(PQsetSingleRowMode);
    BRINDOR_RESOLVE(PQgetResult);
    BRINDOR_RESOLVE(PQconsumeInput);
    BRINDOR_RESOLVE(PQisBusy);
    BRINDOR_RESOLVE(PQresultStatus);
    BRINDOR_RESOLVE(PQresultErrorField);
    BRINDOR_RESOLVE(PQcopyResult);
    BRINDOR_RESOLVE(PQclear);
    BRINDOR_RESOLVE(PQntuples);
    BRINDOR_RESOLVE(PQnfields);
    BRINDOR_RESOLVE(PQfname);
    BRINDOR_RESOLVE(PQftype);
    BRINDOR_RESOLVE(PQfmod);
    BRINDOR_RESOLVE(PQgetisnull);
    BRINDOR_RESOLVE(PQgetvalue);
    BRINDOR_RESOLVE(PQgetlength);
#undef BRINDOR_RESOLVE
}

PgLibrary::~PgLibrary() = default;

void PgLibrary::useFile(const QString& fileName)
{
    std::lock_guard lock(loadMutex());
    fileToLoad() = fileName;
}

const PgFunctions& pq()
{
    // The acquire pairs with the release below, so a thread that sees the pointer also sees the
    // filled table.
    if (const PgLibrary* library = loadedLibrary.load(std::memory_order_acquire))
        return library->functions();
    std::lock_guard lock(loadMutex());
    // Tested again under the lock, as another thread may have loaded the library meanwhile. If the
    // constructor throws, the pointer stays null and the next call tries again.
    if (!loadedLibrary.load(std::memory_order_relaxed))
        loadedLibrary.store(new PgLibrary(fileToLoad()), std::memory_order_release); // kept for the process's life
    return loadedLibrary.load(std::memory_order_relaxed)->functions();
}

} // namespace engine::server
