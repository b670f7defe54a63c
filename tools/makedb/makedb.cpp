// Builds the delivered database: runs SQL files in order into a new SQLite
// file. Used by the build only; the program itself never creates tables.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// Writes into OUTPUT.db.new, deleted first so each run starts from an empty file, and renames it
// onto OUTPUT.db only after every step succeeded, so a failing run never replaces an earlier
// output. All SQL files run in one transaction; each is read whole and handed to sqlite3_exec,
// which runs every statement in it. The first failing statement stops the run, closes the database
// and deletes the temporary file. After COMMIT the journal mode becomes WAL, which SQLite keeps in
// the file itself.
int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: makedb OUTPUT.db FILE.sql...\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string tmp = out + ".new";
    std::remove(tmp.c_str());
    sqlite3 *db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "makedb: cannot create %s\n", tmp.c_str());
        return 1;
    }
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "makedb: cannot read %s\n", argv[i]);
            return 1;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        char *err = nullptr;
        if (sqlite3_exec(db, ss.str().c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "makedb: %s: %s\n", argv[i], err ? err : "error");
            sqlite3_free(err);
            sqlite3_close(db);
            std::remove(tmp.c_str());
            return 1;
        }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "makedb: commit failed\n");
        sqlite3_close(db);
        return 1;
    }
    sqlite3_close(db);
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "makedb: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
