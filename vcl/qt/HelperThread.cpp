#include "qt/HelperThread.h"

#include <pthread.h>
#include <sched.h>

namespace vclqt {

void KeepOffCreatorsCpu(std::thread& T) {
  if (!T.joinable()) return;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  const int here = sched_getcpu();
  if (here < 0 || !CPU_ISSET(here, &allowed) || CPU_COUNT(&allowed) < 2) return;
  CPU_CLR(here, &allowed);
  // A hint: where it cannot be followed, the thread runs where it is.
  (void)pthread_setaffinity_np(T.native_handle(), sizeof allowed, &allowed);
}

}  // namespace vclqt
