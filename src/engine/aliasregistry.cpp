/*
 * Builds the alias list from an INI file and answers questions about it. The constructor reads the
 * file into aliases_, recording problems as it goes, then drops the entries that cannot be served
 * and adds the built-in demo alias last. Lookups by name go through find, a linear search over
 * folded names, and the folder lookup builds on the parameter lookup, so both report an unknown
 * alias alike. The list does not change after construction. The free functions at the end build a
 * fresh registry for each call.
 */
#include "aliasregistry.h"

#include "aliasparameters.h"
#include "codepages.h"
#include "demodirectory.h"
#include "engineerror.h"
#include "enginepaths.h"
#include "hebrewnames.h"
#include "profilefile.h"
#include "server/serveralias.h"
#include "session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace engine {
namespace {

// A ';' after a blank starts a comment to the end of the line, so
// "PATH=/srv/x   ; the folder" names /srv/x, while a ';' inside a value
// ("PATH=/srv/a;b") is part of it.
QString withoutTrailingComment(const QString& line)
{
    // Starts at 1 because the character before is examined; a line that opens with ";" is left
    // whole for read to skip.
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line[i] == QLatin1Char(';') && (line[i - 1] == QLatin1Char(' ') || line[i - 1] == QLatin1Char('\t')))
            return line.left(i);
    }
    return line;
}

// "~" alone or before a separator is the home folder, as a shell reads it;
// any other relative path is taken from the configuration file's folder.
QString absoluteAliasPath(const QString& value, const QDir& baseDirectory)
{
    // An empty value must stay empty, or it would resolve to the configuration folder itself and
    // the check for a missing PATH would not see it.
    if (value.isEmpty())
        return value;
    // Dropping only the "~" keeps the separator: with the home folder /home/u, "~/db" becomes
    // /home/u/db. A value such as "~x" is an ordinary relative path.
    if (value == QLatin1String("~") || value.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(QDir::homePath() + value.mid(1));
    if (QDir::isRelativePath(value))
        return QDir::cleanPath(baseDirectory.absoluteFilePath(value));
    return value;
}

} // namespace

QString ConfigurationProblem::toString() const
{
    if (line > 0)
        return QStringLiteral("%1, line %2: %3").arg(file).arg(line).arg(what);
    return QStringLiteral("%1: %2").arg(file, what);
}

AliasRegistry::AliasRegistry(const QString& configurationFile, const QString& demoDirectory)
    : demoDirectory_(demoDirectory)
{
    read(configurationFile);
    addBuiltInDemo();
}

AliasRegistry AliasRegistry::fromEnvironment()
{
    return AliasRegistry(configurationFileOfEnvironment(), demoDirectoryOfEnvironment());
}

QString AliasRegistry::configurationFileOfEnvironment()
{
    return configDirectory() + QStringLiteral("/aliases.ini");
}

QString AliasRegistry::demoDirectoryOfEnvironment()
{
    return dataDirectory() + QStringLiteral("/demo");
}

void AliasRegistry::read(const QString& path)
{
    QFile file(path);
    // A missing file is not a problem; the registry then holds just the built-in alias.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        problems_.append({path, 0, QStringLiteral("cannot be read: %1").arg(file.errorString())});
        return;
    }
    const QDir baseDirectory = QFileInfo(path).absoluteDir();
    // Points into aliases_, where an append may move the elements, so it is cleared at each
    // section header and taken again after the append.
    AliasDefinition* current = nullptr;
    // Tells parameters under a rejected header, which are dropped silently because the header was
    // already reported, from parameters before any header, which are reported one by one.
    bool skippingSection = false;
    int lineNumber = 0;
    // Runs parallel to aliases_ while the file is read: entry i is the header line of alias i.
    QList<int> sectionLines;

    // Read as every profile file is: UTF-8, or else code page 1255.
    const QStringList lines = ProfileFile::textLines(file.readAll());
    for (QString line : lines) {
        ++lineNumber;
        line = withoutTrailingComment(line).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Reset before the header is checked, so that a rejected header such as "[SALES"
            // cannot let its parameters fall into the section above it.
            current = nullptr;
            skippingSection = true;
            if (!line.endsWith(QLatin1Char(']'))) {
                problems_.append({path, lineNumber, QStringLiteral("a section name must end with \"]\"")});
                continue;
            }
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (name.isEmpty()) {
                problems_.append({path, lineNumber, QStringLiteral("the section has no alias name")});
                continue;
            }
            if (find(name)) {
                problems_.append(
                    {path, lineNumber,
                     QStringLiteral("the alias %1 is defined twice; the first definition is used").arg(name)});
                continue;
            }
            aliases_.append({name, {}, false});
            sectionLines.append(lineNumber);
            current = &aliases_.last();
            skippingSection = false;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Zero is refused as well as -1: "=value" has no name.
        if (equals <= 0) {
            problems_.append({path, lineNumber, QStringLiteral("expected [ALIAS] or NAME=VALUE")});
            continue;
        }
        if (!current) {
            if (!skippingSection)
                problems_.append({path, lineNumber, QStringLiteral("a parameter stands before the first alias")});
            continue;
        }
        QString name = line.left(equals).trimmed();
        QString value = line.mid(equals + 1).trimmed();
        if (sameParameterName(name, u"PATH"))
            value = absoluteAliasPath(value, baseDirectory);
        // The first value stays in force; names differing only in case count as the same
        // parameter.
        if (parameterValue(current->parameters, name).has_value()) {
            problems_.append({path, lineNumber, QStringLiteral("the parameter %1 is given twice").arg(name)});
            continue;
        }
        current->parameters.append(name + QLatin1Char('=') + value);
    }

    // An alias the engine cannot serve is reported and left out.
    for (qsizetype i = aliases_.size() - 1; i >= 0; --i) {
        AliasDefinition& alias = aliases_[i];
        QString driver = parameterValue(alias.parameters, u"DRIVER").value_or(QString());
        if (driver.isEmpty()) {
            // An empty "DRIVER=" line also leads here and is removed first, so that the default is
            // the only DRIVER line. The PATH check below still applies.
            alias.parameters.removeIf([](const QString& l) { return sameParameterName(parameterName(l), u"DRIVER"); });
            alias.parameters.prepend(QStringLiteral("DRIVER=") + QLatin1String(standardDriver));
        } else if (driver.compare(QLatin1String(serverDriver), Qt::CaseInsensitive) == 0) {
            try {
                // Called only for its checks; the result is discarded, and an EngineError becomes
                // a recorded problem.
                server::ServerAlias::fromParameters(alias.name, alias.parameters);
            } catch (const EngineError& error) {
                problems_.append({path, sectionLines[i], error.message()});
                aliases_.removeAt(i);
            }
            // Skips the PATH check, since aliasDirectory supplies a folder for a server alias
            // without one.
            continue;
        } else if (driver.compare(QLatin1String(standardDriver), Qt::CaseInsensitive) != 0) {
            // The message is built before the removal, which leaves the reference alias invalid.
            problems_.append({path, sectionLines[i],
                              QStringLiteral("the alias %1 names the unknown driver %2").arg(alias.name, driver)});
            aliases_.removeAt(i);
            continue;
        }
        if (parameterValue(alias.parameters, u"PATH").value_or(QString()).isEmpty()) {
            problems_.append({path, sectionLines[i], QStringLiteral("the alias %1 has no PATH").arg(alias.name)});
            aliases_.removeAt(i);
        }
    }
}

void AliasRegistry::addBuiltInDemo()
{
    const QString name = QLatin1String(demoAliasName);
    // A DEMO section that read has dropped no longer counts, so the built-in alias then takes the
    // name.
    if (find(name))
        return;
    aliases_.append(
        {name,
         {QStringLiteral("DRIVER=") + QLatin1String(standardDriver), QStringLiteral("PATH=") + demoDirectory_},
         true});
}

// Returns a pointer into aliases_, valid until the list changes, or null when no name matches.
const AliasDefinition* AliasRegistry::find(const QString& alias) const
{
    // Alias names are matched without regard to case, as the original engine
    // did, by the profile files' rule.
    const QString wanted = ProfileFile::foldName(alias);
    for (const AliasDefinition& definition : aliases_) {
        if (ProfileFile::foldName(definition.name) == wanted)
            return &definition;
    }
    return nullptr;
}

QStringList AliasRegistry::aliasNames() const
{
    QStringList names;
    names.reserve(aliases_.size());
    for (const AliasDefinition& definition : aliases_)
        names.append(definition.name);
    return names;
}

QStringList AliasRegistry::aliasParameters(const QString& alias) const
{
    const AliasDefinition* definition = find(alias);
    if (!definition)
        throw EngineError(QStringLiteral("Unknown alias: %1").arg(alias));
    // Tests the flag rather than the name, so a DEMO alias defined in the file does not trigger
    // the filling.
    if (definition->builtIn)
        ensureDemoFilled();
    return definition->parameters;
}

QString AliasRegistry::companionAliasName(const QString& alias)
{
    if (alias.isEmpty() || !isHebrewLetter(alias.front()))
        return {};
    return HebToEng(alias) + QLatin1Char('_');
}

QString AliasRegistry::aliasDirectory(const QString& alias) const
{
    const QString companion = companionAliasName(alias);
    // From here on the served name is used, so the parameters, the default folder and the error
    // messages all concern the companion when there is one.
    const QString served = !companion.isEmpty() && find(companion) ? companion : alias;
    // Must come before the folder check: it throws for an unknown alias and fills the demo
    // directory.
    const QStringList parameters = aliasParameters(served);
    QString directory = parameterValue(parameters, u"PATH").value_or(QString());
    if (directory.isEmpty() && server::isServerDriver(parameters)) {
        // A server alias's link file needs a folder even when none was named.
        directory = dataDirectory() + QStringLiteral("/server/") + served.toUpper();
        // The result is not examined here; a folder that could not be made is reported by the
        // isDir check below.
        QDir().mkpath(directory);
    }
    if (directory.isEmpty())
        throw EngineError(QStringLiteral("The alias %1 has no PATH").arg(served));
    if (!QFileInfo(directory).isDir())
        throw EngineError(QStringLiteral("The folder %1 of the alias %2 does not exist").arg(directory, served));
    return directory;
}

int AliasRegistry::codePageOfFolder(const QString& folder) const
{
    QString wanted;
    for (const AliasDefinition& definition : aliases_) {
        const QString page = parameterValue(definition.parameters, u"CODEPAGE").value_or(QString());
        if (page.isEmpty())
            continue;
        const QString path = parameterValue(definition.parameters, u"PATH").value_or(QString());
        if (path.isEmpty())
            continue;
        // Resolved once, at the first alias that has both CODEPAGE and PATH. Canonical paths make
        // a symbolic link and its target compare equal.
        if (wanted.isEmpty())
            wanted = QFileInfo(folder).canonicalFilePath();
        // A path that does not exist has an empty canonical form, so without the first test a
        // missing folder would match any alias whose PATH is missing too.
        if (wanted.isEmpty() || QFileInfo(path).canonicalFilePath() != wanted)
            continue;
        bool number = false;
        const int codePage = page.trimmed().toInt(&number);
        if (number && codepages::CodePage::isKnown(codePage))
            return codePage;
        session().warn(QStringLiteral("The alias %1 names the code page %2, which is not known here; its tables are "
                                      "read in the code pages their files name")
                           .arg(definition.name, page));
        // The first alias matching the folder decides: later ones are not tried even when its page
        // is unknown.
        return 0;
    }
    return 0;
}

bool AliasRegistry::isServerAlias(const QString& alias) const
{
    const AliasDefinition* definition = find(alias);
    return definition && server::isServerDriver(definition->parameters);
}

server::ServerAlias AliasRegistry::serverAlias(const QString& alias) const
{
    const AliasDefinition* definition = find(alias);
    if (!definition)
        throw EngineError(QStringLiteral("Unknown alias: %1").arg(alias));
    // Passes the name as the configuration spells it, not as the caller typed it.
    return server::ServerAlias::fromParameters(definition->name, definition->parameters);
}

void AliasRegistry::ensureDemoFilled() const
{
    fillDemoDirectory(demoDirectory_, sampleTablesDirectory());
}

QStringList listAliasNames()
{
    // Rereads the configuration file, as do the functions below, so a changed file takes effect at
    // the next call; the recorded problems vanish with the temporary registry.
    return AliasRegistry::fromEnvironment().aliasNames();
}

QStringList aliasParameters(const QString& alias)
{
    return AliasRegistry::fromEnvironment().aliasParameters(alias);
}

QString aliasDirectory(const QString& alias)
{
    return AliasRegistry::fromEnvironment().aliasDirectory(alias);
}

int codePageOfAliasFolder(const QString& folder)
{
    return AliasRegistry::fromEnvironment().codePageOfFolder(folder);
}

} // namespace engine

namespace engine {

bool isServerAlias(const QString& alias)
{
    return AliasRegistry::fromEnvironment().isServerAlias(alias);
}

server::ServerAlias serverAlias(const QString& alias)
{
    return AliasRegistry::fromEnvironment().serverAlias(alias);
}

} // namespace engine
