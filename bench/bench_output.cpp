// An offer of many items from the stored offer to a finished PDF, at 50 / 500 / 5 000 items (or the
// counts given):   bench_output [items...]
// Per count: reading the offer's rows with the SQLite C API (the floor of any PDF), the data set,
// the whole export through the report runner with the runner's peak memory, and the runner's
// phases measured in this process (reading the data file, filling the form, layout and painting).
// The goal: linear growth, 5 000 items under 4 s and 120 MiB.

#include "OutputFixture.h"
#include "efrprint/DataSetReader.h"
#include "efrprint/ReportForm.h"
#include "offers/ItemCalculation.h"
#include "output/OfferDocument.h"
#include "output/ReportRun.h"
#include "output/ReportTables.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <ctime>

using namespace offers;

namespace {

void fillOffer(Offer &offer, int count)
{
    offer.items.clear();
    for (int i = 0; i < count; ++i) {
        OfferItem item;
        item.Poradi = i + 1;
        if (i % 40 == 0) {
            item.Nadpisova = true;
            item.Popis = QStringLiteral("Oddíl %1").arg(i / 40 + 1);
        } else {
            item.Popis = QStringLiteral("Položka nabídky číslo %1 s delším popisem").arg(i);
            item.Katalog = QStringLiteral("KAT-%1").arg(i);
            item.MJ = QStringLiteral("ks");
            item.PocetMJ = 1 + i % 7;
            item.ProdCena = 100 + i * 3.7;
            item.NakCena = 60 + i;
            item.SazbaDPH = i % 3 ? 21 : 12;
            item.Sleva = i % 5 ? 0 : 10;
            item.Poznamka = i % 9 ? QString() : QStringLiteral("Poznámka k položce %1").arg(i);
            valueChanged(item, ItemField::ProdCena);
        }
        offer.items.append(item);
    }
}

// The raw floor: every stored item row of the offer read with the C API, all columns touched.
qint64 rawRead(const QString &path, qint64 offerId)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM NabPolozky WHERE CisloNab = ? ORDER BY Poradi", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, offerId);
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            bytes += sqlite3_column_bytes(st, c);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return t.elapsed() + (bytes < 0 ? 1 : 0);
}

// CPU time of this thread, and of the finished children: on a shared machine the wall clock says
// little.
qint64 cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

qint64 childCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (qint64(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

long childPeakKiB()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {50, 500, 5000};

    std::printf("%7s %9s %9s %10s %10s %9s | %9s %9s %9s %9s  (phases: CPU time)\n", "items", "raw read", "data set",
                "PDF total", "runner CPU", "runner", "read", "fill", "layout", "paint");
    for (const int count : counts) {
        OutputFixture f;
        if (!f.opened)
            return 1;
        Session &s = f.s();
        // The demonstration offer NB00004 with its items replaced by many.
        std::optional<Offer> offer = loadOffer(s.company, 4);
        fillOffer(*offer, count);
        if (!saveOffer(s, *offer))
            return 1;

        const qint64 raw = rawRead(s.companyPath(s.companyName), offer->header.ID);
        QElapsedTimer t;
        t.start();
        const std::optional<output::OfferDocument> d = output::buildOfferDocument(s, offer->header.ID);
        const qint64 dataSet = t.elapsed();
        const QString pdf = f.t.folders.root() + QStringLiteral("/bench.pdf");
        t.restart();
        const qint64 childBefore = childCpuMs();
        const bool ok = d && output::exportOfferPdf(s, offer->header.ID, pdf);
        const qint64 total = dataSet + t.elapsed();
        const qint64 runnerCpu = childCpuMs() - childBefore;
        const long peak = childPeakKiB();  // the largest runner so far: counts grow

        // The runner's phases in this process.
        const QString dataFile = f.t.folders.root() + QStringLiteral("/report.xml");
        output::offerDataSet(*d).save(dataFile);
        qint64 c = cpuMs();
        const std::optional<efrprint::DataSetData> data = efrprint::readDataSet(dataFile, nullptr);
        const qint64 read = cpuMs() - c;
        c = cpuMs();
        const auto form = efrprint::readForm(s.printFolder + QStringLiteral("_NABKSP.frx"), nullptr);
        const auto report = form && data ? efrprint::renderReport(*form, *data, nullptr) : std::nullopt;
        const qint64 fill = cpuMs() - c;
        qint64 layout = 0, paint = 0;
        if (report) {
            QPdfWriter writer(f.t.folders.root() + QStringLiteral("/phases.pdf"));
            writer.setResolution(600);
            efrprint::PaintTimes times;
            c = cpuMs();
            efrprint::paintReport(*report, writer, 1, 9999, nullptr, &times);
            // The painter's own split, scaled to the CPU time of the whole.
            const qint64 cpu = cpuMs() - c;
            const qint64 wall = std::max<qint64>(1, times.layoutMs + times.paintMs);
            layout = cpu * times.layoutMs / wall;
            paint = cpu - layout;
        }
        std::printf("%7d %6lld ms %6lld ms %7lld ms %7lld ms %5ld MiB | %6lld ms %6lld ms %6lld ms %6lld ms  %lld kB%s\n",
                    count, raw, dataSet, total, runnerCpu, peak / 1024, read, fill, layout, paint,
                    QFileInfo(pdf).size() / 1024, ok ? "" : " FAILED");
        std::fflush(stdout);
        if (!ok)
            return 1;
    }
    return 0;
}
