// The records' layouts are checked by static_asserts inside the header at every pointer width that
// includes it; this test makes the native build include it from C++ and pins the sizes hosts use.
#include <gtest/gtest.h>

#include "ondavix/OndavixDefs.h"

TEST(RecordLayout, SizesMatchThePointerWidth) {
    if (sizeof(void*) == 8) {
        EXPECT_EQ(sizeof(t_Tavorin_Params), 104u);
        EXPECT_EQ(sizeof(t_Tavorin_CreateParams), 16u);
    } else {
        EXPECT_EQ(sizeof(t_Tavorin_Params), 88u);
        EXPECT_EQ(sizeof(t_Tavorin_CreateParams), 8u);
    }
}
