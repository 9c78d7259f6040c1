#include "app/core_logic/console.hpp"

#include <gtest/gtest.h>

TEST(Console, FormatMontantNeverWritesNegativeZero) {
  EXPECT_EQ(formatMontant(-0.0), "0.00");
  EXPECT_EQ(formatMontant(-1.19e-08), "0.00");
}
