/*
 * Times sorting a table of 100000 generated offers by client name, comparing the CZECH collation
 * with binary order, other columns, a sort done in memory with Qt collation keys and an index on
 * the collated name. Each step prints a label, the number of rows read and the milliseconds taken.
 * All rows are inserted in one transaction before any timing starts, so every query reads the same
 * data. The Czech index is created only after the first Czech sort has been timed, so the two
 * "czech" lines show the cost with and without it.
 */
#include <numeric>
#include "TestSupport.h"
#include "core/db/Database.h"
#include <QCollator>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>
int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  TestSession t; t.openCompany();
  Database &db = t->company;
  // Seed 1 makes the generated names, dates, sums and user and state numbers repeat from run to
  // run, so timings of separate runs compare like with like.
  QRandomGenerator rng(1);
  const QStringList names = {"Čížek","Adam","Řehoř","Šimon","Chalupa","Hrubý","Žák","Ondra","Černý","Dvořák"};
  { Transaction tr(db);
    QSqlQuery q = db.prepare("INSERT INTO Nabidky (Doklad, AdrNazev, DatVystaveni, Celkem, VytvorID, IDStav) VALUES (:D,:N,:V,:C,:U,:S)");
    // Doklad is zero padded to six digits, so i = 42 gives NB000042 and binary order of Doklad
    // follows insertion order.
    for (int i=0;i<100000;++i){ q.bindValue(":D", QString("NB%1").arg(i,6,10,QChar('0'))); q.bindValue(":N", names[rng.bounded(10)]+QString(" s.r.o. %1").arg(rng.bounded(5000)));
      q.bindValue(":V", QDate(2020,1,1).addDays(rng.bounded(1500)).toString(Qt::ISODate)); q.bindValue(":C", rng.bounded(100000.0)); q.bindValue(":U", rng.bounded(5)); q.bindValue(":S", rng.bounded(7)); db.execPrepared(q);}
    tr.commit(); }
  QElapsedTimer e;
  // Every row is stepped through, so the time covers fetching the whole result and not only
  // running the statement.
  auto run=[&](const char*label,const QString&sql){ e.start(); QSqlQuery q=db.query(sql); int n=0; while(q.next()) ++n; printf("%s: %d rows %lld ms\n",label,n,e.elapsed());};
  run("czech", "SELECT ID FROM Nabidky ORDER BY AdrNazev COLLATE CZECH, ID");
  run("binary AdrNazev", "SELECT ID FROM Nabidky ORDER BY AdrNazev, ID");
  run("doklad", "SELECT ID FROM Nabidky ORDER BY Doklad, ID");
  run("celkem", "SELECT ID FROM Nabidky ORDER BY Celkem, ID");
  run("prefilter celkem", "SELECT ID FROM Nabidky WHERE VytvorID IN (1,3) ORDER BY Celkem, ID");
  // The timer is not restarted for the keys or sort steps below, so their printed times add up
  // from here.
  e.start(); QSqlQuery q=db.query("SELECT ID, AdrNazev FROM Nabidky"); QList<qint64> ids; QStringList v; while(q.next()){ids<<q.value(0).toLongLong(); v<<q.value(1).toString();}
  printf("load id+name %lld ms\n", e.elapsed());
  QCollator c(QLocale(QLocale::Czech)); std::vector<QCollatorSortKey> keys; keys.reserve(v.size()); for(auto&s:v) keys.push_back(c.sortKey(s));
  printf("keys %lld ms\n", e.elapsed());
  // Indices are sorted rather than the strings, and stable_sort keeps equal names in load order,
  // as the SQL sorts do by adding ID.
  std::vector<int> ord(v.size()); std::iota(ord.begin(),ord.end(),0); std::stable_sort(ord.begin(),ord.end(),[&](int a,int b){return keys[a].compare(keys[b])<0;});
  printf("sorted %lld ms\n", e.elapsed());
  db.exec("CREATE INDEX X ON Nabidky (AdrNazev COLLATE CZECH)");
  run("czech indexed", "SELECT ID FROM Nabidky ORDER BY AdrNazev COLLATE CZECH, ID");
  // Reads values 0 to 33 of every row, to time full-row access against the ID-only queries above.
  e.start(); QSqlQuery q2=db.query("SELECT * FROM Nabidky"); int n=0; while(q2.next()){ for(int i=0;i<34;++i) q2.value(i); ++n;} printf("select * %lld ms\n", e.elapsed());
}
