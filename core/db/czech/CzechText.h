#pragma once

// The Czech collation CZECH and the folding function CZFOLD() of every Kvindal database, in one
// implementation shared by the program and by the loadable extension for the stock `sqlite3`
// shell (kvindalczech.so in the program folder). Indexes of Zasoby are built in this order, so
// any tool that writes a company database must compare exactly like this.
//
// Text is stored as UTF-8 and compared as UTF-8 by ICU (no conversion per comparison): Czech
// rules (ch after h, č after c, ...), case and accents significant, input normalised, an empty
// text before every other. CZFOLD applies Unicode simple case folding code point by code point.
// No Qt here: the extension is loaded into programs that know nothing of Qt.

struct sqlite3;

namespace czech {

// Registers CZECH and CZFOLD on a connection; an SQLite result code (SQLITE_OK on success).
int registerOn(sqlite3 *db);

// The comparison CZECH makes, for code that sorts outside the engine: <0, 0, >0.
int compareUtf8(const char *a, int lengthA, const char *b, int lengthB);

} // namespace czech
