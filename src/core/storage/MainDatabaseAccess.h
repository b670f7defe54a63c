#pragma once

namespace kdd::MainDatabaseAccess {

// From now on every connection of this process opens the main database
// (Database::Mode::ExistingFile) read-only: its schema is newer than this
// program knows. Reading and printing go on; writes fail with a DbError.
void setReadOnly(bool readOnly);
bool readOnly();

} // namespace kdd::MainDatabaseAccess
