// The heading both menus open with and the border that closes them, joined in at build time.
#pragma once

inline constexpr char kEnteteMenu[] =
    "\n+-------------+\n|| Bonjour ! ||\n+-------------+\n\n"
    "+----------------------------------------------------------------+\n"
    "|| Que voulez-vous faire ?\t\t\t\t\t||\n";
inline constexpr char kBordureMenu[] =
    "+----------------------------------------------------------------+\n";
