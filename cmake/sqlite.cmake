# SQLite3MultipleCiphers as a static library: SQLCipher scheme by default, rollback journal.
if(NOT EXISTS "${SQLITE_AMALGAMATION_DIR}/sqlite3.c")
  message(FATAL_ERROR "sqlite3.c not found in ${SQLITE_AMALGAMATION_DIR}; run ./penwell.sh build")
endif()
add_library(sqlite3mc STATIC "${SQLITE_AMALGAMATION_DIR}/sqlite3.c")
target_include_directories(sqlite3mc SYSTEM PUBLIC "${SQLITE_AMALGAMATION_DIR}")
target_compile_definitions(sqlite3mc PRIVATE
  CODEC_TYPE=CODEC_TYPE_SQLCIPHER
  SQLITE_THREADSAFE=1
  SQLITE_OMIT_LOAD_EXTENSION=1
  SQLITE_DQS=0
  SQLITE_TEMP_STORE=2
  SQLITE_SECURE_DELETE=1)
target_compile_options(sqlite3mc PRIVATE -O2 -g0 -w)
