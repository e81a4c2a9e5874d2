#include "view/ThreadName.h"

#if defined(__linux__)
#include <pthread.h>

#include <string>
#endif

namespace ondavix {

void NameCurrentThread(const wchar_t* name) {
#if defined(__linux__)
    std::string narrow;
    for (const wchar_t* c = name; *c != L'\0' && narrow.size() < 15; ++c) {
        narrow.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
    }
    pthread_setname_np(pthread_self(), narrow.c_str());
#else
    (void)name;
#endif
}

} // namespace ondavix
