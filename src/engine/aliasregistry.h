// The engine's aliases: named directories of Paradox and dBASE tables.
//
// They are read from $XDG_CONFIG_HOME/brindor/aliases.ini, one section an
// alias:
//
//   [SALES]
//   DRIVER=STANDARD        ; optional, the only driver there is
//   PATH=/srv/data/sales   ; relative paths are taken from the file's folder,
//                          ; "~" at the start is the user's home folder
//
// The file is decoded as every profile file is (profilefile.h): UTF-8 when
// it is marked or valid UTF-8, else code page 1255; alias and parameter
// names are compared by the profile files' case rule.
//
// An alias on a PostgreSQL server names the driver POSTGRESQL and the
// server's parameters (see server/serveralias.h); its PATH is the folder of
// its link file, a folder of the data directory when not given.
//
// The built-in alias DEMO follows the file's aliases unless the file defines
// that name itself; its directory is filled with the sample tables on first use.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {

namespace server {
struct ServerAlias;
}

struct ConfigurationProblem {
    QString file;
    int line = 0; // 0 when the problem is the file as a whole
    QString what;

    QString toString() const;
};

struct AliasDefinition {
    QString name;
    QStringList parameters; // NAME=VALUE lines, DRIVER first
    bool builtIn = false;
};

class AliasRegistry {
public:
    // Reads the configuration file now; a malformed line is recorded as a
    // problem and skipped, so the aliases that could be read stay usable.
    AliasRegistry(const QString& configurationFile, const QString& demoDirectory);

    // The registry of the current environment.
    static AliasRegistry fromEnvironment();
    static QString configurationFileOfEnvironment();
    static QString demoDirectoryOfEnvironment();

    QStringList aliasNames() const;
    // The alias's NAME=VALUE lines. Throws EngineError naming an unknown alias.
    // Asking for the built-in DEMO alias fills its directory on first use.
    QStringList aliasParameters(const QString& alias) const;

    // The folder of an alias, the one answer every tool uses. An alias whose
    // name begins with a Hebrew letter is served by its companion alias (the
    // name transliterated, followed by "_") when that is defined, and from its
    // own PATH otherwise. Throws EngineError naming an unknown alias, or the
    // alias and the folder when the folder does not exist.
    QString aliasDirectory(const QString& alias) const;

    // The code page that an alias whose PATH is this folder names for its
    // dBASE tables (CODEPAGE=1251), whatever their marks say; 0 when none
    // does. A page not known here is passed on to the session as a warning.
    int codePageOfFolder(const QString& folder) const;

    // True for an alias on a server (DRIVER=POSTGRESQL); false for any
    // other name, known or not.
    bool isServerAlias(const QString& alias) const;
    // The server parameters of a server alias. Throws EngineError naming an
    // alias that is unknown or not on a server.
    server::ServerAlias serverAlias(const QString& alias) const;

    // The companion alias's name for a name that begins with a Hebrew letter;
    // empty for any other name.
    static QString companionAliasName(const QString& alias);

    const QList<ConfigurationProblem>& problems() const { return problems_; }

    static constexpr const char* demoAliasName = "DEMO";
    static constexpr const char* standardDriver = "STANDARD";
    static constexpr const char* serverDriver = "POSTGRESQL";

private:
    void read(const QString& file);
    void addBuiltInDemo();
    const AliasDefinition* find(const QString& alias) const;
    void ensureDemoFilled() const;

    QString demoDirectory_;
    QList<AliasDefinition> aliases_;
    QList<ConfigurationProblem> problems_;
};

// The engine services on aliases, over the registry of the current environment.
QStringList listAliasNames();
QStringList aliasParameters(const QString& alias);
QString aliasDirectory(const QString& alias);
int codePageOfAliasFolder(const QString& folder);
bool isServerAlias(const QString& alias);
server::ServerAlias serverAlias(const QString& alias);

} // namespace engine
