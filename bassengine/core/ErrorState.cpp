#include "ErrorState.h"

namespace bassengine {

namespace {
thread_local int threadError = 0;
}

void setError(int code) { threadError = code; }
int lastError() { return threadError; }

} // namespace bassengine
