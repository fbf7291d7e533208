#include "core/db/czech/CzechText.h"

// Compiled twice: into the program against the linked SQLite, and into the loadable extension,
// where every engine call goes through the routine table the loading program hands over.
#ifdef KVINDAL_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/utf8.h>

#include <cstring>
#include <string>

namespace czech {

namespace {

// Case and accents count (tertiary strength), canonically equivalent texts compare equal, digits
// compare one by one, punctuation counts.
UCollator *openCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator *c = ucol_open("cs", &status);
    if (U_FAILURE(status))
        return nullptr;
    ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(c, UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &status);
    ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
        ucol_close(c);
        return nullptr;
    }
    return c;
}

int compare(const UCollator *c, const char *a, int la, const char *b, int lb)
{
    // An empty text sorts before any other, also before one made only of ignorable characters.
    if (la <= 0)
        return lb > 0 ? -1 : 0;
    if (lb <= 0)
        return 1;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(c, a, la, b, lb, &status);
    if (U_FAILURE(status)) {
        // Never seen with valid collators; a stable order still beats none.
        const int n = std::memcmp(a, b, size_t(la < lb ? la : lb));
        return n != 0 ? n : la - lb;
    }
    return int(r);
}

int collationCallback(void *arg, int la, const void *a, int lb, const void *b)
{
    return compare(static_cast<const UCollator *>(arg), static_cast<const char *>(a), la,
                   static_cast<const char *>(b), lb);
}

void destroyCollator(void *arg) { ucol_close(static_cast<UCollator *>(arg)); }

void foldFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *s = reinterpret_cast<const uint8_t *>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    std::string out;
    out.reserve(size_t(n));
    for (int i = 0; i < n;) {
        const uint8_t byte = s[i];
        if (byte < 0x80) {  // ASCII: the common case
            out.push_back(char(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte));
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (c < 0)
            c = 0xFFFD;  // a broken sequence reads as the replacement character
        c = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t length = 0;
        UBool error = false;
        U8_APPEND(buffer, length, U8_MAX_LENGTH, c, error);
        out.append(reinterpret_cast<const char *>(buffer), size_t(length));
    }
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

int registerOn(sqlite3 *db)
{
    if (!db)
        return SQLITE_MISUSE;
    UCollator *collator = openCollator();  // one per connection: a collator is not shared across threads
    if (!collator)
        return SQLITE_ERROR;
    int rc = sqlite3_create_collation_v2(db, "CZECH", SQLITE_UTF8, collator, collationCallback, destroyCollator);
    if (rc != SQLITE_OK) {
        ucol_close(collator);  // not taken: SQLite calls no destructor on failure
        return rc;
    }
    return sqlite3_create_function_v2(db, "CZFOLD", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      foldFunction, nullptr, nullptr, nullptr);
}

int compareUtf8(const char *a, int la, const char *b, int lb)
{
    static thread_local struct Holder {
        UCollator *c = openCollator();
        ~Holder() { if (c) ucol_close(c); }
    } holder;
    if (!holder.c)
        return 0;
    return compare(holder.c, a, la, b, lb);
}

} // namespace czech
