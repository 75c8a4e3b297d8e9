// What the machine itself charges a simulated line beyond the line's own
// time: a byte's round trip through a pseudo-terminal (the kernel hands every
// write on through one of its worker threads) and how late a thread wakes
// from a timed wait. Both are taken at the priority a paced line's thread
// has. Every crossing of a dialogue pays them, the minimal client's as much
// as the driver's, so they are the part of a wire figure's distance to its
// limit that no program on this machine can win back.
#pragma once

namespace bench {

struct MachineCosts {
    double ptyRoundTripUs = 0;      // mean of one byte there and one back
    double ptyRoundTripP99Us = 0;
    double timerLateUs = 0;         // mean lateness of a 1 ms timed wait
};

// rounds round trips and as many timed waits (about 1.1 ms each).
MachineCosts measureMachineCosts(int rounds);

}  // namespace bench
