/* Exit codes of the binding probe. */
#ifndef QUELLMOOR_TESTS_BINDINGPROBECODES_H
#define QUELLMOOR_TESTS_BINDINGPROBECODES_H

enum {
    kProbeBound = 10,           /* bound, all slots set, released cleanly */
    kProbeBoundWithoutOptions = 11, /* bound to the eight first exports, the three later slots NULL */
    kProbeNotBound = 20,        /* not bound, all slots empty */
    kProbeBadInitialState = 31, /* something was bound before LoadOndavix */
    kProbeErrorModeChanged = 32,/* the process error mode was not restored */
    kProbeHalfBound = 33,       /* handle, flag and slots disagree */
    kProbeUnloadFailed = 34,    /* a bound library could not be released */
    kProbeUnloadedNothing = 35  /* UnloadOndavix claimed success without a library */
};

#endif
