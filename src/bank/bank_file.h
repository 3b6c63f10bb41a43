// WORDS.DAT as the system gives it: opened in the current directory for
// reading, shared with other readers, created empty when missing, and read
// whole with one read. One form per system, chosen at build time
// (bank_file_posix.cc, bank_file_windows.cc).
#pragma once

#include "bank/bank_format.h"
#include "display/console/console.h"

inline constexpr char kBankName[] = "WORDS.DAT";

// The failure report's texts for what the system refuses.
inline constexpr char kPathNotFound[] = "Path not found";
inline constexpr char kAccessError[] = "Path/File access error";
inline constexpr char kPermissionDenied[] = "Permission denied";
inline constexpr char kTooManyFiles[] = "Too many files";
inline constexpr char kIllegalCall[] = "Illegal function call";

// The file's bytes; a short read leaves zero bytes at the end. A refusal of
// the system ends the program with the failure report.
Text ReadBankFile();
