// What the program and its command-line tools do alike with their command
// lines: Qt's --help, --help-all and --version answered on standard output
// with exit status 0, and a wrong command line told on standard error with
// the usage and exit status 2.
#pragma once

#include <QCommandLineParser>
#include <QStringList>

namespace commandline {

constexpr int usageStatus = 2;

// The name --version prints, with the project's version beside it.
void describeApplication(const QString& name);

// Adds -h/--help, --help-all and -v/--version and parses. On any of them the
// answer is printed and the process ends (status 0). True when the command
// line is well formed; otherwise Qt's error text is in errorText().
bool parse(QCommandLineParser& parser, const QStringList& arguments);

// "NAME: PROBLEM" and then the usage text, on standard error.
void reportWrongUsage(const char* name, const QString& problem, const char* usage);

} // namespace commandline
