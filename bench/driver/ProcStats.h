// What /proc tells about a running process: its CPU time, its resident
// memory and how often each of its threads went to sleep and woke again.
#pragma once

#include <map>
#include <string>

#include <sys/types.h>

namespace bench {

// User plus system CPU time of the whole process in seconds (from
// /proc/<pid>/stat; threads that ended are included by the kernel).
double cpuSeconds(pid_t pid);

// CPU time of the threads alive now in seconds, to the nanosecond (from
// /proc/<pid>/task/*/schedstat); threads that ended are not included.
double liveThreadCpuSeconds(pid_t pid);

// VmRSS from /proc/<pid>/status in MiB.
double residentMiB(pid_t pid);

// VmHWM from /proc/<pid>/status in MiB: the most the process was resident.
double peakResidentMiB(pid_t pid);

// Voluntary context switches per thread id, from /proc/<pid>/task/*/status:
// each is one wait that ended, so the count is the thread's wake-ups.
std::map<pid_t, long> wakeupsPerThread(pid_t pid);

// The thread's name (/proc/<pid>/task/<tid>/comm), empty when it has ended.
std::string threadName(pid_t pid, pid_t tid);

}  // namespace bench
