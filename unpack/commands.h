// The commands of scrunpack. Each prints its result to standard
// output and its errors to standard error, and gives the exit status:
// 0 fine, 1 problems found, 2 a pack that cannot be read or is no pack,
// or a directory that cannot be made.
#ifndef SCRPACK_UNPACK_COMMANDS_H_
#define SCRPACK_UNPACK_COMMANDS_H_

#include "reader/pack_reader.h"
#include "unpack/arguments.h"
#include "unpack/output_tree.h"

namespace scrpack {
namespace unpack {

constexpr int kExitFine = 0;
constexpr int kExitProblems = 1;
constexpr int kExitUnusable = 2;

// Opens the pack of |arguments| for list, extract, sheet and show; false
// when it cannot be read or is no pack, which it says (exit status 2).
bool openPack(const Arguments& arguments, PackReader* pack);

// Why a file was not written, for the statuses that are no system error;
// |ours| tells what a file this run wrote already means to the command.
// Null for the others.
const char* writeFailure(WriteStatus status, const char* ours);

int runList(const Arguments& arguments);
int runCheck(const Arguments& arguments);
int runExtract(const Arguments& arguments);
int runSheet(const Arguments& arguments);
int runShow(const Arguments& arguments);
// In source_command.cpp.
int runSource(const Arguments& arguments);

}  // namespace unpack
}  // namespace scrpack

#endif  // SCRPACK_UNPACK_COMMANDS_H_
