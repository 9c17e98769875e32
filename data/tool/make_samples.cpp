// brindor-make-samples SOURCES OUTPUT: the build's maker of the DEMO
// alias's sample tables (see sampletables.h).
#include "sampletables.h"

#include "engine/engineerror.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The program's own name counts as the first argument, so two directories make three. Wrong
    // usage returns 2, which sets it apart from the 1 of a failed run.
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: brindor-make-samples SOURCE-DIRECTORY OUTPUT-DIRECTORY\n");
        return 2;
    }
    try {
        // The count printed comes from the names returned, and is reached only when no EngineError
        // was thrown.
        const QStringList names = samples::makeSampleTables(arguments[1], arguments[2]);
        std::printf("%lld sample tables and their link file written to %s\n", static_cast<long long>(names.size()),
                    qPrintable(arguments[2]));
    } catch (const engine::EngineError& error) {
        std::fprintf(stderr, "brindor-make-samples: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
