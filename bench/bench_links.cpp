// SaveLinks and LoadLinks on aliases of 100, 300 and 1,000 tables with two
// links a table, in three shapes: a chain and a ring (each neighbouring pair
// joined by two links) and a random connected graph (a random tree and random
// further links). Each file is checked against the plain SaveLinks of the
// test suite; each time is divided by the time of writing the same number of
// bytes to a new file durably, measured in the same run: the bytes flushed to
// the disk and then the directory that holds the new name, the two flushes a
// new file needs to survive a crash, as SaveLinks makes them. Each round runs
// SaveLinks (of a new file), LoadLinks and the write one after the other, and
// the ratios printed are the medians of the rounds' ratios, since a flush to a
// shared disk and the machine's load vary from round to round.
//
// A chain or ring holds paths as long as the alias, so its file grows with
// the cube of the number of tables: a shape whose file would pass the budget
// below is not run, and its estimated size is printed instead.
#include "query/linkfile.h"
#include "referencelinks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double fileBudgetBytes = 800.0 * 1024 * 1024;
constexpr int rounds = 5;

struct Alias {
    QStringList tables;
    QStringList links;
    std::vector<std::vector<int>> neighbours;
};

QString tableName(int i)
{
    return QStringLiteral("TABLE%1").arg(i, 4, 10, QLatin1Char('0'));
}

void addLink(Alias& alias, int a, int b, const QString& field)
{
    if (a > b)
        std::swap(a, b);
    alias.links.append(QStringLiteral("%1.\"%2\"@%3.\"%2\"").arg(tableName(a), field, tableName(b)));
    alias.neighbours[size_t(a)].push_back(b);
    alias.neighbours[size_t(b)].push_back(a);
}

Alias makeAlias(const QString& shape, int n)
{
    Alias alias;
    alias.neighbours.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        alias.tables.append(tableName(i));
    if (shape == QLatin1String("random")) {
        QRandomGenerator random{quint32(n)};
        QSet<QString> seen;
        for (int i = 1; i < n; ++i)
            addLink(alias, i, random.bounded(i), QStringLiteral("OrderNo"));
        while (alias.links.size() < 2 * n) {
            const int a = random.bounded(n), b = random.bounded(n);
            const QString field = QStringLiteral("Field%1").arg(random.bounded(8));
            const QString key = QStringLiteral("%1 %2 %3").arg(std::min(a, b)).arg(std::max(a, b)).arg(field);
            if (a == b || seen.contains(key))
                continue;
            seen.insert(key);
            addLink(alias, a, b, field);
        }
    } else {
        const int pairs = shape == QLatin1String("ring") ? n : n - 1;
        for (int i = 0; i < pairs; ++i) {
            addLink(alias, i, (i + 1) % n, QStringLiteral("CustNo"));
            addLink(alias, i, (i + 1) % n, QStringLiteral("OrderNo"));
        }
    }
    QRandomGenerator order{quint32(7 * n + 1)};
    std::shuffle(alias.links.begin(), alias.links.end(), order);
    return alias;
}

// Upper estimate of the file: every table reached by two paths of its
// distance, each link of a path as long as the longest link text.
double estimatedFileBytes(const Alias& alias)
{
    qsizetype longest = 0;
    for (const QString& l : alias.links)
        longest = std::max(longest, l.size());
    const int n = int(alias.tables.size());
    double links = 0;
    for (int s = 0; s < n; ++s) {
        std::vector<int> distance(size_t(n), -1);
        std::deque<int> queue{s};
        distance[size_t(s)] = 0;
        while (!queue.empty()) {
            const int t = queue.front();
            queue.pop_front();
            links += distance[size_t(t)];
            for (int u : alias.neighbours[size_t(t)])
                if (distance[size_t(u)] < 0) {
                    distance[size_t(u)] = distance[size_t(t)] + 1;
                    queue.push_back(u);
                }
        }
    }
    return 2.0 * links * double(longest + 1);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The anchor: the same number of bytes written to a new file, flushed to the
// disk, and the new name made durable by flushing its directory.
double writeSeconds(const QString& path, qsizetype size)
{
    const QByteArray bytes(size, 'x');
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size || !file.flush())
        return -1;
    ::fsync(file.handle());
    file.close();
    const int directory = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (directory < 0)
        return -1;
    ::fsync(directory);
    ::close(directory);
    return seconds(timer);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void print(const QString& name, double value)
{
    std::printf("%s: %.3f\n", qPrintable(name), value);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Optional arguments pick cases by name ("ring_300"); by default all run.
    const QStringList wanted = app.arguments().mid(1);
    QTemporaryDir dir;
    bool allMatch = true;
    for (const QString& shape : {QStringLiteral("chain"), QStringLiteral("ring"), QStringLiteral("random")}) {
        for (const int n : {100, 300, 1000}) {
            const QString name = QStringLiteral("%1_%2").arg(shape).arg(n);
            if (!wanted.isEmpty() && !wanted.contains(name))
                continue;
            const Alias alias = makeAlias(shape, n);
            const double estimate = estimatedFileBytes(alias);
            if (estimate > fileBudgetBytes) {
                print(name + QStringLiteral("_estimated_file_mb"), estimate / (1024 * 1024));
                print(name + QStringLiteral("_skipped_over_budget"), 1);
                continue;
            }
            const QString fastPath = dir.filePath(name + QStringLiteral(".INI"));
            const QString plainPath = dir.filePath(name + QStringLiteral("_plain.INI"));

            const QString anchorPath = dir.filePath(QStringLiteral("anchor.bin"));
            std::vector<double> saves, loads, anchors, saveRatios, loadRatios;
            QStringList loaded;
            QByteArray written;
            QElapsedTimer timer;
            for (int round = 0; round < rounds; ++round) {
                QFile::remove(fastPath);
                QStringList links = alias.links;
                timer.restart();
                links::SaveLinksToFile(fastPath, alias.tables, links);
                saves.push_back(seconds(timer));
                loaded.clear();
                timer.restart();
                links::LoadLinksFromFile(fastPath, alias.tables, loaded);
                loads.push_back(seconds(timer));
                if (round == 0)
                    written = readAll(fastPath);
                anchors.push_back(writeSeconds(anchorPath, written.size()));
                QFile::remove(anchorPath);
                saveRatios.push_back(saves.back() / anchors.back());
                loadRatios.push_back(loads.back() / anchors.back());
            }

            QStringList plainLinks = alias.links;
            timer.restart();
            linksreference::saveLinks(plainPath, alias.tables, plainLinks);
            const double plain = seconds(timer);

            const bool matches = written == readAll(plainPath) && loaded.size() == alias.links.size();
            allMatch = allMatch && matches;
            QFile::remove(plainPath);

            print(name + QStringLiteral("_file_mb"), double(written.size()) / (1024 * 1024));
            print(name + QStringLiteral("_matches_reference"), matches ? 1 : 0);
            print(name + QStringLiteral("_save_ms"), median(saves) * 1e3);
            print(name + QStringLiteral("_load_ms"), median(loads) * 1e3);
            print(name + QStringLiteral("_write_ms"), median(anchors) * 1e3);
            print(name + QStringLiteral("_save_vs_write"), median(saveRatios));
            print(name + QStringLiteral("_load_vs_write"), median(loadRatios));
            print(name + QStringLiteral("_plain_save_vs_write"), plain / median(anchors));
            QFile::remove(fastPath);
        }
    }
    return allMatch ? 0 : 1;
}
