// The two programs the start-up benchmark times talk to it on descriptors 3
// (they write their word) and 4 (they wait for its last look), both pipes.
// Started otherwise, those numbers may be any file the program opens, its X
// connection among them: the programs refuse to start instead.
#pragma once

#include <sys/stat.h>

#include <cstdio>

inline bool HasBenchmarkPipes(const char* Program) {
  struct stat word {
  }, look{};
  if (fstat(3, &word) == 0 && fstat(4, &look) == 0 && S_ISFIFO(word.st_mode) && S_ISFIFO(look.st_mode)) return true;
  std::fprintf(stderr, "%s: descriptors 3 and 4 are not pipes; bench/startup/startup runs this program\n", Program);
  return false;
}
