/*
 * Records wall time, thread CPU time and process user and system time for each named phase of a
 * run. Mark and Print close the current phase through End. End stores the differences from FStart
 * and then moves FStart to now, so phases are consecutive and never overlap. On Windows only wall
 * time is measured, and the CPU columns stay 0.
 */
#include "PhaseTimes.h"

#include <cstdio>
#include <ctime>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace vkr::cli {

namespace {

#ifndef _WIN32
double Seconds(const timeval& T) {
  return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_usec) / 1e6;
}
#endif

std::string Ms(double Seconds) {
  char Buf[32];
  // Formats milliseconds with no decimals in eight columns, so 0.0123 s prints as "      12".
  std::snprintf(Buf, sizeof Buf, "%8.0f", Seconds * 1000);
  return Buf;
}

}  // namespace

TPhaseTimes::TPhaseTimes(std::string First) : FCurrent(std::move(First)) {
  FStart = FFirst = Now();
}

TPhaseTimes::TClock TPhaseTimes::Now() {
  TClock C;
  C.Wall = std::chrono::steady_clock::now();
#ifndef _WIN32
  timespec T{};
  // When a clock call fails, its field stays 0 for that reading.
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T) == 0)
    C.ThreadCpu = static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) / 1e9;
  rusage U{};
  if (getrusage(RUSAGE_SELF, &U) == 0) {
    C.User = Seconds(U.ru_utime);
    C.System = Seconds(U.ru_stime);
  }
#endif
  return C;
}

void TPhaseTimes::End() {
  const TClock C = Now();
  FPhases.push_back({FCurrent, std::chrono::duration<double>(C.Wall - FStart.Wall).count(),
                     C.ThreadCpu - FStart.ThreadCpu, C.User - FStart.User,
                     C.System - FStart.System});
  FStart = C;
}

void TPhaseTimes::Mark(const std::string& Next) {
  if (Next == FCurrent) return;
  End();
  FCurrent = Next;
}

void TPhaseTimes::Print(std::ostream& Out) {
  End();
  // A later End would record a phase with an empty name.
  FCurrent.clear();
  Out << "phase times (ms):        wall   run thread  process user  process sys\n";
  TPhase Total{"total"};
  for (const TPhase& P : FPhases) {
    // A phase under half a millisecond of both wall and thread CPU time is neither printed nor
    // added to the totals.
    if (P.Wall < 0.0005 && P.ThreadCpu < 0.0005) continue;
    // Names are cut or padded to 22 columns to line up with the header.
    std::string Name = P.Name.substr(0, 22);
    Name.resize(22, ' ');
    Out << "  " << Name << Ms(P.Wall) << "     " << Ms(P.ThreadCpu) << "     " << Ms(P.User)
        << "     " << Ms(P.System) << "\n";
    Total.Wall += P.Wall;
    Total.ThreadCpu += P.ThreadCpu;
    Total.User += P.User;
    Total.System += P.System;
  }
  Out << "  total                 " << Ms(Total.Wall) << "     " << Ms(Total.ThreadCpu) << "     "
      << Ms(Total.User) << "     " << Ms(Total.System) << "\n";
}

}  // namespace vkr::cli
