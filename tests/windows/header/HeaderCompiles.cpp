// The same host file, compiled as C++.
#include "HeaderCompiles.c"
