// engine::server::PgLibrary and pq(): libpq's functions, loaded from the
// PostgreSQL client library the first time a server alias is used.
//
// The program does not link libpq: it and the libraries it needs (SSL,
// Kerberos, LDAP ...) would be loaded at every start, server alias or not.
// The header is still libpq's, for its types and the functions' signatures.
#pragma once

#include <libpq-fe.h>

#include <QString>
#include <memory>

namespace engine::server {

// The libpq functions the server code calls, each named as libpq names it.
struct PgFunctions {
    decltype(&::PQconnectStartParams) PQconnectStartParams;
    decltype(&::PQconnectPoll) PQconnectPoll;
    decltype(&::PQresetStart) PQresetStart;
    decltype(&::PQresetPoll) PQresetPoll;
    decltype(&::PQfinish) PQfinish;
    decltype(&::PQstatus) PQstatus;
    decltype(&::PQtransactionStatus) PQtransactionStatus;
    decltype(&::PQsocket) PQsocket;
    decltype(&::PQuser) PQuser;
    decltype(&::PQerrorMessage) PQerrorMessage;
    decltype(&::PQconnectionNeedsPassword) PQconnectionNeedsPassword;
    decltype(&::PQsetErrorVerbosity) PQsetErrorVerbosity;
    decltype(&::PQconninfo) PQconninfo;
    decltype(&::PQconninfoFree) PQconninfoFree;
    decltype(&::PQgetCancel) PQgetCancel;
    decltype(&::PQfreeCancel) PQfreeCancel;
    decltype(&::PQcancel) PQcancel;
    decltype(&::PQexecParams) PQexecParams;
    decltype(&::PQsendQueryParams) PQsendQueryParams;
    decltype(&::PQsetSingleRowMode) PQsetSingleRowMode;
    decltype(&::PQgetResult) PQgetResult;
    decltype(&::PQconsumeInput) PQconsumeInput;
    decltype(&::PQisBusy) PQisBusy;
    decltype(&::PQresultStatus) PQresultStatus;
    decltype(&::PQresultErrorField) PQresultErrorField;
    decltype(&::PQcopyResult) PQcopyResult;
    decltype(&::PQclear) PQclear;
    decltype(&::PQntuples) PQntuples;
    decltype(&::PQnfields) PQnfields;
    decltype(&::PQfname) PQfname;
    decltype(&::PQftype) PQftype;
    decltype(&::PQfmod) PQfmod;
    decltype(&::PQgetisnull) PQgetisnull;
    decltype(&::PQgetvalue) PQgetvalue;
    decltype(&::PQgetlength) PQgetlength;
};

// One loaded client library with its functions resolved; closed with the object.
class PgLibrary {
public:
    // The client library's run-time file (Debian's libpq5).
    static constexpr const char* defaultFileName = "libpq.so.5";

    // Loads the file and resolves every function of PgFunctions. Throws
    // EngineError naming the file and the loader's reason when the file
    // cannot be loaded or lacks one of them.
    explicit PgLibrary(const QString& fileName);
    ~PgLibrary();
    PgLibrary(const PgLibrary&) = delete;
    PgLibrary& operator=(const PgLibrary&) = delete;

    const QString& fileName() const { return fileName_; }
    const PgFunctions& functions() const { return functions_; }

    // The file pq() loads from when it first succeeds; tests name one that
    // does not exist. Has no effect once the library is loaded.
    static void useFile(const QString& fileName);

private:
    struct Close {
        void operator()(void* handle) const;
    };
    QString fileName_;
    std::unique_ptr<void, Close> handle_;
    PgFunctions functions_{};
};

// The process's client library: loaded at the first call, from any thread;
// after a failure (an EngineError) the next call tries again. Once loaded it
// stays for the life of the process, as a linked library would: connections
// and results may be let go of as late as the program's exit, and the
// libraries libpq brings register exit handlers of their own.
const PgFunctions& pq();

} // namespace engine::server
